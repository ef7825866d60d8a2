import { useEffect, useRef, useState, type FormEvent } from 'react';
import ArrowLeft from 'lucide-react/icons/arrow-left';
import LogIn from 'lucide-react/icons/log-in';
import { useApp } from '../../app/provider';
import { AppMark } from '../../components/AppMark';
import { Button } from '../../components/Button';
import { EmployeeAvatar } from '../../components/EmployeeAvatar';
import { Input } from '../../components/fields';
import { api } from '../../lib/api';
import type { Employee } from '../../lib/types';
import { roleLabel } from './roles';

export function SignInScreen() {
  const { signIn } = useApp();
  const [employees, setEmployees] = useState<Employee[]>([]);
  const [selected, setSelected] = useState<Employee | null>(null);
  const [password, setPassword] = useState('');
  const [error, setError] = useState<string | null>(null);
  // A failed one-click sign-in has no password step to show its error on; it shows under the list.
  const [listError, setListError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  // A ref as well as state: a second click arrives before the re-render that disables it.
  const running = useRef(false);

  useEffect(() => {
    let live = true;
    api.listEmployees().then(
      (list) => live && setEmployees(list.filter((e) => e.active)),
      () => {
        // Leave the list empty: there is nobody to offer.
      },
    );
    return () => {
      live = false;
    };
  }, []);

  const attempt = async (id: number, pass: string | null, showError: (text: string) => void) => {
    running.current = true;
    setBusy(true);
    try {
      signIn(await api.signInEmployee(id, pass));
    } catch (e) {
      showError(String(e));
    } finally {
      running.current = false;
      setBusy(false);
    }
  };

  const choose = (employee: Employee) => {
    setError(null);
    setListError(null);
    if (employee.has_pin) {
      setSelected(employee);
      setPassword('');
      return;
    }
    if (running.current) return;
    void attempt(employee.id, null, setListError);
  };

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (!selected || !password || running.current) return;
    setError(null);
    void attempt(selected.id, password, setError);
  };

  return (
    <div className="screen">
      <div className="card signin-card">
        <div className="signin-head">
          {selected ? (
            <>
              <EmployeeAvatar name={selected.name} avatar={selected.avatar} size={44} />
              <h1 className="signin-title">{selected.name}</h1>
            </>
          ) : (
            <>
              <AppMark className="size-11" />
              <h1 className="signin-title">Who’s using Corvane?</h1>
            </>
          )}
        </div>

        {selected ? (
          <form className="stack" onSubmit={submit}>
            <button type="button" className="link-button muted" onClick={() => setSelected(null)}>
              <ArrowLeft size={14} aria-hidden /> Choose a different user
            </button>
            <Input
              type="password"
              aria-label="Password"
              placeholder="Password"
              autoFocus
              value={password}
              onChange={(e) => {
                setPassword(e.target.value);
                setError(null);
              }}
            />
            {error ? (
              <p className="danger" role="alert">
                {error}
              </p>
            ) : null}
            <Button type="submit" className="full-width" disabled={!password || busy}>
              <LogIn size={18} aria-hidden /> {busy ? 'Signing in…' : 'Sign in'}
            </Button>
          </form>
        ) : (
          <div className="stack">
            {employees.map((emp) => (
              <button key={emp.id} type="button" className="choice signin-row" onClick={() => choose(emp)}>
                <span aria-hidden="true">
                  <EmployeeAvatar name={emp.name} avatar={emp.avatar} size={40} />
                </span>
                <span className="signin-row-text">
                  <span className="signin-row-name">{emp.name}</span>
                  <span className="muted signin-row-role">{roleLabel(emp.role)}</span>
                </span>
              </button>
            ))}
            {listError ? (
              <p className="danger" role="alert">
                {listError}
              </p>
            ) : null}
          </div>
        )}
      </div>
    </div>
  );
}
