import { useEffect } from 'react';
import Download from 'lucide-react/icons/download';
import LoaderCircle from 'lucide-react/icons/loader-circle';
import { Button } from '../../components/Button';
import { useUpdater } from '../../hooks/useUpdater';
import { updateBannerText } from '../../lib/updateFlow';

export function UpdateBanner() {
  const { state, checkNow, installNow } = useUpdater();

  useEffect(() => {
    void checkNow(true);
  }, [checkNow]);

  const text = updateBannerText(state);
  if (text === null) return null;
  const busy = state.phase === 'downloading' || state.phase === 'installing';
  return (
    <div className="update-banner no-print" role="status">
      {busy ? <LoaderCircle className="spin" size={16} aria-hidden /> : <Download size={16} aria-hidden />}
      <span>{text}</span>
      {state.phase === 'available' ? (
        <Button size="sm" onClick={() => void installNow()}>
          Update now
        </Button>
      ) : null}
    </div>
  );
}
