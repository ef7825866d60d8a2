import { Fragment, useEffect, useId, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { useNavigate } from 'react-router-dom';
import Search from 'lucide-react/icons/search';
import { useApp } from '../../app/provider';
import { api } from '../../lib/api';
import { cx } from '../../lib/cx';
import type { SearchHit } from '../../lib/types';
import { SEARCH_GROUPS, searchRows, type SearchRow } from './searchRows';

const DEBOUNCE_MS = 140;

export function GlobalSearch() {
  const { currentUser } = useApp();
  const navigate = useNavigate();
  const [text, setText] = useState('');
  const [hits, setHits] = useState<SearchHit[]>([]);
  const [open, setOpen] = useState(false);
  const [active, setActive] = useState(0);
  const boxRef = useRef<HTMLDivElement>(null);
  const latestRequest = useRef(0);
  const listId = useId();

  useEffect(() => {
    setActive(0);
    const request = ++latestRequest.current;
    if (!text.trim()) {
      setHits([]);
      return;
    }
    const timer = setTimeout(() => {
      // An answer to an older text never replaces a newer one.
      api.search(text).then(
        (found) => request === latestRequest.current && setHits(found),
        () => request === latestRequest.current && setHits([]),
      );
    }, DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [text]);

  useEffect(() => {
    const onPress = (e: MouseEvent) => {
      if (boxRef.current && !boxRef.current.contains(e.target as Node)) setOpen(false);
    };
    document.addEventListener('mousedown', onPress);
    return () => document.removeEventListener('mousedown', onPress);
  }, []);

  const trimmed = text.trim();
  const rows = useMemo(() => searchRows(text, hits, currentUser), [text, hits, currentUser]);
  const showList = open && trimmed !== '';
  // The back end's answer can shrink the list under the highlighted row.
  const current = Math.min(active, rows.length - 1);

  const select = (row: SearchRow) => {
    navigate(row.route);
    setOpen(false);
    setText('');
  };

  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'ArrowDown') {
      e.preventDefault();
      setActive(Math.max(Math.min(current + 1, rows.length - 1), 0));
    } else if (e.key === 'ArrowUp') {
      e.preventDefault();
      // From the row shown as active, which may sit below a list that has since shrunk.
      setActive(Math.max(current - 1, 0));
    } else if (e.key === 'Enter') {
      e.preventDefault();
      // A closed list offers nothing to select, though its rows are kept for when it reopens.
      const row = showList ? rows[current] : undefined;
      if (row) select(row);
    } else if (e.key === 'Escape') {
      setOpen(false);
    }
  };

  const optionId = (i: number) => `${listId}-${i}`;

  return (
    <div className="global-search" ref={boxRef}>
      <Search className="global-search-icon" size={18} aria-hidden />
      <input
        className="input global-search-input"
        type="text"
        role="combobox"
        aria-label="Search"
        aria-expanded={showList}
        aria-controls={listId}
        aria-autocomplete="list"
        aria-activedescendant={showList && current >= 0 ? optionId(current) : undefined}
        placeholder="Search customers, repairs, products, settings…"
        value={text}
        onChange={(e) => {
          setText(e.target.value);
          setOpen(true);
        }}
        onFocus={() => setOpen(true)}
        onKeyDown={onKeyDown}
      />
      {showList ? (
        <div className="global-search-list" id={listId} role="listbox" aria-label="Search results">
          {rows.length === 0 ? (
            <div className="global-search-empty muted">No matches for “{trimmed}”.</div>
          ) : (
            rows.map((row, i) => {
              const group = SEARCH_GROUPS.find((g) => g.kind === row.kind);
              const Icon = group?.icon ?? Search;
              const startsGroup = i === 0 || rows[i - 1].kind !== row.kind;
              return (
                <Fragment key={`${row.kind}:${row.route}:${row.label}:${i}`}>
                  {startsGroup ? (
                    <div className="global-search-heading" role="presentation">
                      {group?.heading ?? row.kind}
                    </div>
                  ) : null}
                  <div
                    id={optionId(i)}
                    role="option"
                    aria-selected={i === current}
                    className={cx('global-search-row', i === current && 'is-active')}
                    onMouseEnter={() => setActive(i)}
                    onMouseDown={(e) => e.preventDefault()}
                    onClick={() => select(row)}
                  >
                    <Icon size={16} aria-hidden />
                    <span className="global-search-text">
                      <span className="global-search-label">{row.label}</span>
                      {row.sublabel ? <span className="muted global-search-sublabel">{row.sublabel}</span> : null}
                    </span>
                  </div>
                </Fragment>
              );
            })
          )}
        </div>
      ) : null}
    </div>
  );
}
