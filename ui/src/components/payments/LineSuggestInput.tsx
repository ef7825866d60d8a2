import { useEffect, useRef, useState } from 'react';
import { useApp } from '../../app/provider';
import { api } from '../../lib/api';
import { cx } from '../../lib/cx';
import { formatMoney } from '../../lib/format';
import type { LineSuggestion } from '../../lib/salesRecords';
import { Input } from '../fields';

/** A free line's description field that offers earlier lines with their last price. */
export function LineSuggestInput({
  value,
  onChange,
  onPick,
  placeholder,
  className,
}: {
  value: string;
  onChange: (text: string) => void;
  onPick: (suggestion: LineSuggestion) => void;
  placeholder: string;
  className?: string;
}) {
  const { settings } = useApp();
  const [list, setList] = useState<LineSuggestion[]>([]);
  const [focused, setFocused] = useState(false);
  const blurTimer = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => clearTimeout(blurTimer.current), []);

  useEffect(() => {
    if (!focused) return;
    let live = true;
    const timer = setTimeout(() => {
      api.lineItemSuggestions<LineSuggestion[]>(value).then(
        (reply) => live && setList(reply),
        () => undefined,
      );
    }, 150);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [value, focused]);

  return (
    <div className={cx('suggest-wrap', className)}>
      <Input
        aria-label={placeholder}
        placeholder={placeholder}
        value={value}
        onChange={(e) => onChange(e.target.value)}
        onFocus={() => {
          clearTimeout(blurTimer.current);
          setFocused(true);
        }}
        // Late, so that a click on a suggestion still lands.
        onBlur={() => {
          blurTimer.current = setTimeout(() => setFocused(false), 150);
        }}
      />
      {focused && list.length > 0 ? (
        <div className="suggest-list" role="listbox">
          {list.map((s) => (
            <button
              key={s.description}
              type="button"
              role="option"
              aria-selected={false}
              className="suggest-row"
              onMouseDown={(e) => {
                e.preventDefault();
                onPick(s);
                setFocused(false);
              }}
            >
              <span>{s.description}</span>
              <span className="muted">{formatMoney(s.unit_price, settings.currency_symbol)}</span>
            </button>
          ))}
        </div>
      ) : null}
    </div>
  );
}
