import { useEffect, useState } from 'react';
import { invoke } from '../lib/bridge';

interface Bootstrap {
  settings: { shop_name: string; setup_complete: boolean };
  employee_count: number;
  app_version: string;
}

export function App() {
  const [boot, setBoot] = useState<Bootstrap | null>(null);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => {
    invoke<Bootstrap>('app_bootstrap').then(setBoot, (e) => setError(String(e)));
  }, []);
  if (error)
    return (
      <div className="center">
        <h1 className="danger">Couldn’t start the app</h1>
        <p className="muted">{error}</p>
      </div>
    );
  if (!boot) return <div className="center">Loading…</div>;
  return (
    <div className="center">
      <h1>{boot.settings.shop_name}</h1>
    </div>
  );
}
