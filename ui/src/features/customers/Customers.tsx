import { useState } from 'react';
import { useNavigate } from 'react-router-dom';
import Mail from 'lucide-react/icons/mail';
import Phone from 'lucide-react/icons/phone';
import Plus from 'lucide-react/icons/plus';
import Users from 'lucide-react/icons/users';
import { initialOf } from '../../components/Avatar';
import { Button } from '../../components/Button';
import { Card } from '../../components/Card';
import { CustomerFormModal } from '../../components/customers/CustomerFormModal';
import { useDebouncedCustomers } from '../../components/customers/CustomerPickerModal';
import { PageHeader } from '../../components/PageHeader';
import { SearchInput } from '../../components/SearchInput';
import type { Customer } from '../../lib/records';

export function Customers() {
  const navigate = useNavigate();
  const [query, setQuery] = useState('');
  const [list, setList] = useState<Customer[]>([]);
  const [loading, setLoading] = useState(true);
  const [creating, setCreating] = useState(false);
  useDebouncedCustomers(query, true, {
    onReply: setList,
    onStart: () => setLoading(true),
    onDone: () => setLoading(false),
  });

  return (
    <div className="page">
      <PageHeader
        title="Customers"
        action={
          <Button onClick={() => setCreating(true)}>
            <Plus size={18} aria-hidden /> New customer
          </Button>
        }
      />
      <SearchInput
        className="page-search"
        label="Search customers"
        placeholder="Search by name, phone, or email…"
        value={query}
        onChange={setQuery}
      />
      {loading ? (
        <p className="muted">Loading…</p>
      ) : list.length === 0 ? (
        <Card className="empty-card">
          <span className="no-access-icon">
            <Users size={28} aria-hidden />
          </span>
          <h2 className="empty-title">{query ? 'No matching customers' : 'No customers yet'}</h2>
          {query ? null : (
            <Button onClick={() => setCreating(true)}>
              <Plus size={18} aria-hidden /> Add your first customer
            </Button>
          )}
        </Card>
      ) : (
        <div className="customer-grid">
          {list.map((c) => (
            <button key={c.id} type="button" className="card customer-card" onClick={() => navigate(`/customers/${c.id}`)}>
              <span className="avatar size-10" aria-hidden>
                {initialOf(c.name)}
              </span>
              <span className="customer-card-text">
                <span className="strong truncate">{c.name}</span>
                {c.phone ? (
                  <span className="muted small inline-icon truncate">
                    <Phone size={12} aria-hidden /> {c.phone}
                  </span>
                ) : null}
                {c.email ? (
                  <span className="muted small inline-icon truncate">
                    <Mail size={12} aria-hidden /> {c.email}
                  </span>
                ) : null}
              </span>
            </button>
          ))}
        </div>
      )}
      <CustomerFormModal
        open={creating}
        onClose={() => setCreating(false)}
        onSaved={(id) => {
          setCreating(false);
          navigate(`/customers/${id}`);
        }}
      />
    </div>
  );
}
