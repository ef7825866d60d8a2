import { useEffect, useState } from 'react';
import RefreshCw from 'lucide-react/icons/refresh-cw';
import { Button } from '../../components/Button';
import { Card } from '../../components/Card';
import { useUpdater } from '../../hooks/useUpdater';
import { appVersion } from '../../lib/shell';
import type { UpdateState } from '../../lib/updateFlow';

export function updatePhaseText(state: UpdateState): string {
  switch (state.phase) {
    case 'idle':
      return 'Keep the app current with the latest features and fixes.';
    case 'checking':
      return 'Checking for updates…';
    case 'uptodate':
      return "You're on the latest version.";
    case 'available':
      return `Version ${state.version} is available.`;
    case 'downloading':
      return state.percent === undefined ? 'Downloading…' : `Downloading — ${state.percent}%`;
    case 'installing':
      return 'Installing — the app will restart.';
    case 'error':
      return state.error || 'Something went wrong.';
  }
}

export function UpdatesSection() {
  const [version, setVersion] = useState<string | null>(null);
  const { state, checkNow, installNow } = useUpdater();
  useEffect(() => {
    appVersion().then(setVersion, () => undefined);
  }, []);
  const spinning = state.phase === 'checking' || state.phase === 'downloading' || state.phase === 'installing';
  return (
    <Card className="card-content settings-row">
      <span className="stat-icon tone-primary">
        <RefreshCw size={22} className={spinning ? 'spin' : undefined} aria-hidden />
      </span>
      <div className="grow">
        <div className="strong">Corvane{version ? ` v${version}` : ''}</div>
        <div className="muted small">{updatePhaseText(state)}</div>
      </div>
      {state.phase === 'available' ? (
        <Button onClick={() => void installNow()}>Update now</Button>
      ) : (
        <Button variant="secondary" disabled={spinning} onClick={() => void checkNow(false)}>
          Check for updates
        </Button>
      )}
    </Card>
  );
}
