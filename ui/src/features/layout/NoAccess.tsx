import Lock from 'lucide-react/icons/lock';

export function NoAccess() {
  return (
    <div className="center no-access" role="alert">
      <span className="no-access-icon">
        <Lock size={28} aria-hidden />
      </span>
      <p className="no-access-title">No access to this area</p>
      <p className="muted">Ask the owner to grant you access in Settings → Staff.</p>
    </div>
  );
}
