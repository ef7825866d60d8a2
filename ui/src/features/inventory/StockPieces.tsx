import type { ComponentType, ReactNode } from 'react';
import { Card } from '../../components/Card';
import { Select } from '../../components/fields';
import type { Supplier } from './inventory';

/** The card that stands in for an empty list: an icon, a heading and what to do next. */
export function EmptyCard({ icon: Icon, title, children }: { icon: ComponentType<{ size?: number; 'aria-hidden'?: boolean }>; title: string; children?: ReactNode }) {
  return (
    <Card className="empty-card">
      <span className="no-access-icon">
        <Icon size={28} aria-hidden />
      </span>
      <h2 className="empty-title">{title}</h2>
      {children}
    </Card>
  );
}

/** A supplier choice: "— none —", then the live suppliers. A record may still name a supplier
 *  removed since; it is offered by name so the choice does not read as none. */
export function SupplierSelect({
  id,
  suppliers,
  value,
  linked,
  disabled,
  onChange,
}: {
  id: string;
  suppliers: readonly Supplier[];
  value: number | null;
  linked: { id: number | null; name: string | null } | null;
  disabled?: boolean;
  onChange: (id: number | null) => void;
}) {
  const removed = linked?.id != null && !suppliers.some((s) => s.id === linked.id) ? linked : null;
  return (
    <Select
      id={id}
      disabled={disabled}
      value={value ?? ''}
      onChange={(e) => onChange(e.target.value === '' ? null : Number(e.target.value))}
    >
      <option value="">— none —</option>
      {removed?.id != null ? <option value={removed.id}>{removed.name ?? `#${removed.id}`}</option> : null}
      {suppliers.map((s) => (
        <option key={s.id} value={s.id}>
          {s.name}
        </option>
      ))}
    </Select>
  );
}
