import { useCallback, useEffect, useState } from 'react';
import DatabaseBackup from 'lucide-react/icons/database-backup';
import RefreshCw from 'lucide-react/icons/refresh-cw';
import { useApp } from '../../app/provider';
import { Button } from '../../components/Button';
import { Card, CardContent, CardHeader, CardTitle } from '../../components/Card';
import { Input, Select } from '../../components/fields';
import { api } from '../../lib/api';
import { confirm } from '../../lib/confirm';
import type { AuditEntry, BackupFile } from '../../lib/records';
import { restartApp, revealItemInDir } from '../../lib/shell';
import { toast } from '../../lib/toast';
import { auditActionLabel, formatLocalStamp } from './shopForm';

export function DataBackupsSection() {
  const { currentUser } = useApp();
  if (currentUser?.role !== 'owner') return null;
  return <Backups />;
}

function Backups() {
  const [backups, setBackups] = useState<BackupFile[]>([]);
  const [chosen, setChosen] = useState('');
  const [busy, setBusy] = useState(false);
  const [newPass, setNewPass] = useState('');
  const [restorePass, setRestorePass] = useState('');
  const [savedPath, setSavedPath] = useState<string | null>(null);
  const [log, setLog] = useState<AuditEntry[] | null>(null);

  const load = useCallback(async () => {
    const list = await api.listBackups<BackupFile[]>().catch(() => [] as BackupFile[]);
    setBackups(list);
    setChosen((c) => c || list[0]?.path || '');
  }, []);
  useEffect(() => {
    void load();
  }, [load]);

  async function create() {
    if (newPass.length < 6) {
      toast.error('Choose a passphrase of at least 6 characters.');
      return;
    }
    setBusy(true);
    try {
      const path = await api.backupDatabase<string>(newPass);
      setSavedPath(path);
      setNewPass('');
      toast.success('Backup created.');
      await load();
    } catch (e) {
      toast.error(String(e));
    } finally {
      setBusy(false);
    }
  }

  async function restore() {
    if (!chosen) return toast.error('Choose a backup to restore.');
    if (!restorePass) return toast.error('Enter the passphrase for that backup.');
    const yes = await confirm({
      title: 'Restore this backup?',
      message:
        "This replaces ALL current data with the contents of the backup and then restarts Corvane. This cannot be undone. Make a fresh backup first if you're unsure.",
      confirmText: 'Restore & restart',
      danger: true,
    });
    if (!yes) return;
    setBusy(true);
    try {
      await api.restoreDatabase(chosen, restorePass);
      toast.success('Restoring - the app will now restart.');
      setTimeout(() => void restartApp(), 900);
    } catch (e) {
      toast.error(String(e));
      setBusy(false);
    }
  }

  async function toggleLog() {
    if (log) return setLog(null);
    try {
      setLog(await api.listAudit<AuditEntry[]>(300));
    } catch (e) {
      toast.error(String(e));
    }
  }

  return (
    <Card>
      <CardHeader className="card-header-row">
        <CardTitle className="inline-icon">
          <DatabaseBackup size={18} aria-hidden /> Data &amp; backups
        </CardTitle>
      </CardHeader>
      <CardContent className="stack">
        <div className="settings-block stack">
          <h3 className="block-title">Create an encrypted backup</h3>
          <p className="muted small">
            Writes a portable, encrypted copy of your whole database. Keep a copy off this computer (USB stick or cloud). You'll need the passphrase to restore - store it somewhere safe, it cannot be recovered.
          </p>
          <div className="button-row">
            <Input
              type="password"
              aria-label="New backup passphrase"
              placeholder="Backup passphrase (min 6 characters)"
              value={newPass}
              onChange={(e) => setNewPass(e.target.value)}
            />
            <Button disabled={busy} onClick={() => void create()}>
              Create backup
            </Button>
          </div>
          {savedPath ? (
            <div className="button-row small">
              <span className="muted truncate selectable">Saved to {savedPath}</span>
              <Button
                variant="ghost"
                size="sm"
                onClick={() => revealItemInDir(savedPath).catch(() => toast.error(`Couldn't open the folder. Path: ${savedPath}`))}
              >
                Show
              </Button>
            </div>
          ) : null}
        </div>
        <div className="settings-block stack">
          <h3 className="block-title">Restore from a backup</h3>
          <p className="muted small">Replaces all current data with a chosen backup, then restarts.</p>
          <div className="button-row">
            <Select aria-label="Backup to restore" value={chosen} onChange={(e) => setChosen(e.target.value)}>
              <option value="">{backups.length > 0 ? 'Choose a backup…' : 'No backups found'}</option>
              {backups.map((b) => (
                <option key={b.path} value={b.path}>
                  {b.name} ({b.size_kb} KB)
                </option>
              ))}
            </Select>
            <Input
              type="password"
              aria-label="Restore passphrase"
              placeholder="Backup passphrase"
              value={restorePass}
              onChange={(e) => setRestorePass(e.target.value)}
            />
            <Button variant="secondary" size="sm" aria-label="Refresh backups" onClick={() => void load()}>
              <RefreshCw size={16} aria-hidden />
            </Button>
            <Button variant="danger" disabled={busy} onClick={() => void restore()}>
              Restore
            </Button>
          </div>
        </div>
        <div className="settings-block stack">
          <div className="button-row spread">
            <h3 className="block-title">Activity log</h3>
            <Button variant="secondary" size="sm" onClick={() => void toggleLog()}>
              {log ? 'Hide' : 'View activity log'}
            </Button>
          </div>
          {log === null ? null : log.length === 0 ? (
            <p className="muted small">Nothing recorded yet.</p>
          ) : (
            <div className="log-box">
              <table className="data-table">
                <thead>
                  <tr>
                    <th>When</th>
                    <th>Who</th>
                    <th>Action</th>
                    <th>Details</th>
                  </tr>
                </thead>
                <tbody>
                  {log.map((a) => (
                    <tr key={a.id}>
                      <td className="nowrap">{formatLocalStamp(a.at)}</td>
                      <td>{a.actor_name ?? '—'}</td>
                      <td>
                        {auditActionLabel(a.action)}
                        {a.entity ? (
                          <span className="muted">
                            {' '}
                            {a.entity}
                            {a.entity_id ? ` #${a.entity_id}` : ''}
                          </span>
                        ) : null}
                      </td>
                      <td className="truncate-cell">{a.detail}</td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
          )}
        </div>
      </CardContent>
    </Card>
  );
}
