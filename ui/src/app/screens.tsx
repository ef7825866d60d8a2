import type { ReactNode } from 'react';

export function CentredMessage({ children }: { children: ReactNode }) {
  return <div className="center muted">{children}</div>;
}

export function StartupFailure({ error }: { error: string }) {
  return (
    <div className="center" role="alert">
      <h1 className="danger startup-failure-title">Couldn’t start the app</h1>
      <p className="muted">{error}</p>
    </div>
  );
}
