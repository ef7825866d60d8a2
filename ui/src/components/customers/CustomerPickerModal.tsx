import { useEffect, useRef, useState } from 'react';
import Plus from 'lucide-react/icons/plus';
import { api } from '../../lib/api';
import type { Customer } from '../../lib/records';
import { initialOf } from '../Avatar';
import { Button } from '../Button';
import { Modal } from '../Modal';
import { SearchInput } from '../SearchInput';
import { CustomerFormModal } from './CustomerFormModal';

interface SearchCallbacks {
  onReply: (list: Customer[]) => void;
  onStart?: () => void;
  onDone?: () => void;
}

/** Searches 200 ms after the text's last change (a newer change cancels the wait); a failure keeps the old list. */
export function useDebouncedCustomers(text: string, enabled: boolean, callbacks: SearchCallbacks) {
  const latest = useRef(callbacks);
  latest.current = callbacks;
  useEffect(() => {
    if (!enabled) return;
    let live = true;
    const timer = setTimeout(() => {
      latest.current.onStart?.();
      api
        .listCustomers<Customer[]>(text)
        .then(
          (list) => live && latest.current.onReply(list),
          () => undefined,
        )
        .finally(() => live && latest.current.onDone?.());
    }, 200);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [text, enabled]);
}

export function CustomerPickerModal({
  open,
  onClose,
  onPick,
}: {
  open: boolean;
  onClose: () => void;
  onPick: (id: number) => void;
}) {
  const [query, setQuery] = useState('');
  const [results, setResults] = useState<Customer[]>([]);
  const [creating, setCreating] = useState(false);
  useEffect(() => {
    if (!open) {
      setQuery('');
      setResults([]);
      setCreating(false);
    }
  }, [open]);
  useDebouncedCustomers(query, open && !creating, { onReply: setResults });

  if (creating)
    return <CustomerFormModal open={open} onClose={() => setCreating(false)} onSaved={onPick} />;
  return (
    <Modal open={open} onClose={onClose} title="Choose a customer">
      <SearchInput autoFocus label="Search customers" placeholder="Search customers…" value={query} onChange={setQuery} />
      <div className="picker-list">
        {results.length === 0 ? (
          <p className="muted picker-empty">No customers found.</p>
        ) : (
          results.map((c) => (
            <button key={c.id} type="button" className="picker-row" onClick={() => onPick(c.id)}>
              <span className="avatar" aria-hidden>
                {initialOf(c.name)}
              </span>
              <span className="picker-text">
                <span className="truncate">{c.name}</span>
                {c.phone ? <span className="muted small truncate">{c.phone}</span> : null}
              </span>
            </button>
          ))
        )}
      </div>
      <div className="picker-footer">
        <Button variant="secondary" className="full-width" onClick={() => setCreating(true)}>
          <Plus size={16} aria-hidden /> New customer
        </Button>
      </div>
    </Modal>
  );
}
