import { useEffect, useRef, useState, type ReactNode } from 'react';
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
            <SuggestRow
              key={s.description}
              label={s.description}
              price={formatMoney(s.unit_price, settings.currency_symbol)}
              onChoose={() => {
                onPick(s);
                setFocused(false);
              }}
            />
          ))}
        </div>
      ) : null}
    </div>
  );
}

/** One offer of a drop-down: chosen on mouse-down, before the field it hangs from loses focus. */
export function SuggestRow({ label, price, onChoose }: { label: ReactNode; price: string; onChoose: () => void }) {
  return (
    <button
      type="button"
      role="option"
      aria-selected={false}
      className="suggest-row"
      onMouseDown={(e) => {
        e.preventDefault();
        onChoose();
      }}
    >
      <span>{label}</span>
      <span className="muted">{price}</span>
    </button>
  );
}
