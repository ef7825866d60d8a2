import { fieldRows } from '../lib/fieldValues';
import type { FieldDef, FieldValues } from '../lib/records';
import { Input, Label, Select } from './fields';

const INPUT_TYPES: Record<string, string> = { number: 'number', date: 'date', sensitive: 'password' };

export function AssetFieldInputs({
  fields,
  values,
  onChange,
}: {
  fields: readonly FieldDef[];
  values: Record<string, string>;
  onChange: (key: string, value: string) => void;
}) {
  if (fields.length === 0) return null;
  return (
    <div className="grid-2">
      {fields.map((f) => {
        const id = `field-${f.key}`;
        const value = values[f.key] ?? '';
        const options = f.options ?? [];
        return (
          <div className="field" key={f.key}>
            <Label htmlFor={id}>{f.label}</Label>
            {f.field_type === 'select' ? (
              <Select id={id} value={options.includes(value) ? value : ''} onChange={(e) => onChange(f.key, e.target.value)}>
                <option value="">—</option>
                {options.map((o) => (
                  <option key={o} value={o}>
                    {o}
                  </option>
                ))}
              </Select>
            ) : (
              <Input
                id={id}
                type={INPUT_TYPES[f.field_type] ?? 'text'}
                value={value}
                onChange={(e) => onChange(f.key, e.target.value)}
              />
            )}
          </div>
        );
      })}
    </div>
  );
}

export function AssetFieldList({ fields, values }: { fields?: readonly FieldDef[] | null; values?: FieldValues | null }) {
  const rows = fieldRows(fields, values);
  if (rows.length === 0) return null;
  return (
    <dl className="field-list selectable">
      {rows.map((r) => (
        <div key={r.key} className="field-list-row">
          <dt className="muted">{r.label}</dt>
          <dd>{r.value}</dd>
        </div>
      ))}
    </dl>
  );
}
