import { cx } from '../lib/cx';

interface FilterChipsProps {
  /** Read by screen readers for the whole group, e.g. "Filter repairs". */
  label: string;
  options: ReadonlyArray<readonly [string, string]>;
  value: string;
  onChange: (key: string) => void;
}

/** A row of toggle chips of which exactly one is selected. */
export function FilterChips({ label, options, value, onChange }: FilterChipsProps) {
  return (
    <div className="chip-row" role="group" aria-label={label}>
      {options.map(([key, text]) => (
        <button
          key={key}
          type="button"
          aria-pressed={value === key}
          className={cx('chip', value === key && 'is-selected')}
          onClick={() => onChange(key)}
        >
          {text}
        </button>
      ))}
    </div>
  );
}
