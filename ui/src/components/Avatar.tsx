import type { CSSProperties } from 'react';
import { cx } from '../lib/cx';

export interface AvatarProps {
  name: string;
  avatar?: string | null;
  /** Size class such as "size-8"; the default is 32 px. */
  className?: string;
  style?: CSSProperties;
}

export const initialOf = (name: string): string => Array.from(name.trim())[0]?.toUpperCase() ?? '';

export function Avatar({ name, avatar, className, style }: AvatarProps) {
  return (
    <span className={cx('avatar', className)} style={style} {...(avatar ? {} : { role: 'img', 'aria-label': name })}>
      {avatar ? <img src={avatar} alt={name} /> : <span aria-hidden="true">{initialOf(name)}</span>}
    </span>
  );
}
