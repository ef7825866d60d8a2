import Search from 'lucide-react/icons/search';
import X from 'lucide-react/icons/x';
import { cx } from '../lib/cx';
import { Input } from './fields';

/** A search field with its icon; with `clearable`, an X empties it while it holds text. */
export function SearchInput({
  label,
  placeholder,
  value,
  onChange,
  autoFocus,
  clearable,
  className,
}: {
  label: string;
  placeholder: string;
  value: string;
  onChange: (text: string) => void;
  autoFocus?: boolean;
  clearable?: boolean;
  className?: string;
}) {
  return (
    <div className={cx('search-box', className)}>
      <Search size={16} className="search-box-icon" aria-hidden />
      <Input autoFocus={autoFocus} aria-label={label} placeholder={placeholder} value={value} onChange={(e) => onChange(e.target.value)} />
      {clearable && value ? (
        <button type="button" className="search-clear" aria-label="Clear search" onClick={() => onChange('')}>
          <X size={16} aria-hidden />
        </button>
      ) : null}
    </div>
  );
}
