import type { ComponentType, ReactNode } from 'react';
import type { Tone } from './Badge';
import { cx } from '../lib/cx';

export interface StatTileProps {
  icon: ComponentType<{ size?: number; 'aria-hidden'?: boolean }>;
  label: ReactNode;
  value: ReactNode;
  tone?: Tone;
}

export function StatTile({ icon: Icon, label, value, tone = 'primary' }: StatTileProps) {
  return (
    <div className="card stat-tile">
      <span className={cx('stat-icon', `tone-${tone}`)}>
        <Icon size={24} aria-hidden />
      </span>
      <div>
        <div className="stat-value">{value}</div>
        <div className="muted stat-label">{label}</div>
      </div>
    </div>
  );
}
