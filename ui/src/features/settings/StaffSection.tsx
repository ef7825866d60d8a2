import { Fragment, useCallback, useEffect, useRef, useState } from 'react';
import Camera from 'lucide-react/icons/camera';
import ChevronDown from 'lucide-react/icons/chevron-down';
import ChevronUp from 'lucide-react/icons/chevron-up';
import KeyRound from 'lucide-react/icons/key-round';
import LockOpen from 'lucide-react/icons/lock-open';
import Plus from 'lucide-react/icons/plus';
import Shield from 'lucide-react/icons/shield';
import Trash2 from 'lucide-react/icons/trash-2';
import UserCheck from 'lucide-react/icons/user-check';
import UserX from 'lucide-react/icons/user-x';
import { useApp } from '../../app/provider';
import { Button } from '../../components/Button';
import { Card, CardContent, CardHeader, CardTitle } from '../../components/Card';
import { Checkbox } from '../../components/Checkbox';
import { ChoiceOptions } from '../../components/ChoiceOptions';
import { EmployeeAvatar } from '../../components/EmployeeAvatar';
import { Input, Select } from '../../components/fields';
import { api } from '../../lib/api';
import { fileToJpegDataUrl } from '../../lib/image';
import { toast } from '../../lib/toast';
import type { Employee } from '../../lib/types';
import { cx } from '../../lib/cx';
import { ACTION_LABELS, allowed, AREA_LABELS, MAX_PHOTO_BYTES, roleLabel, toggled } from './staffPermissions';

const STAFF_ROLES = ['manager', 'technician', 'cashier'];
const ALL_ROLES = ['owner', ...STAFF_ROLES];

export function StaffSection() {
  const { currentUser } = useApp();
  const isOwner = currentUser?.role === 'owner';
  const [list, setList] = useState<Employee[]>([]);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);
  const [name, setName] = useState('');
  const [role, setRole] = useState('technician');
  const [password, setPassword] = useState('');
  const [permsOpen, setPermsOpen] = useState<number | null>(null);
  const [passOpen, setPassOpen] = useState<number | null>(null);
  const [newPass, setNewPass] = useState('');
  const [deleting, setDeleting] = useState<number | null>(null);
  const photoFor = useRef<number | null>(null);
  const picker = useRef<HTMLInputElement>(null);

  const reload = useCallback(
    () =>
      api.listEmployees().then(
        (l) => {
          setList(l);
          setLoadError(null);
        },
        (e) => setLoadError(String(e)),
      ),
    [],
  );
  useEffect(() => {
    void reload();
  }, [reload]);

  /** Runs a change, then reloads; a refusal shows as an error notice. */
  const change = (call: () => Promise<unknown>, after?: () => void) =>
    call().then(
      () => {
        after?.();
        return reload();
      },
      (e) => toast.error(String(e)),
    );

  function add() {
    const trimmed = name.trim();
    if (!trimmed) return;
    void change(
      () => api.createEmployee({ name: trimmed, role, password: password.trim() || null }),
      () => {
        setName('');
        setRole('technician');
        setPassword('');
        setAdding(false);
      },
    );
  }

  async function photoPicked(file: File | undefined) {
    const id = photoFor.current;
    if (!file || id === null) return;
    if (file.size > MAX_PHOTO_BYTES) {
      toast.error('That photo is too large. Please choose an image under 1 MB.');
      return;
    }
    try {
      const data = await fileToJpegDataUrl(file, 256, 0.85);
      await change(() => api.setEmployeeAvatar(id, data));
    } catch (e) {
      toast.error(e instanceof Error ? e.message : String(e));
    }
  }

  return (
    <Card>
      <CardHeader className="card-header-row">
        <CardTitle>Staff</CardTitle>
        <Button variant="secondary" size="sm" onClick={() => setAdding((a) => !a)}>
          <Plus size={16} aria-hidden /> Add
        </Button>
      </CardHeader>
      <CardContent className="stack">
        <input
          ref={picker}
          type="file"
          accept="image/*"
          hidden
          aria-label="Choose a photo"
          onChange={(e) => {
            const file = e.target.files?.[0];
            e.target.value = '';
            void photoPicked(file);
          }}
        />
        <p className="muted small">Click a person's photo to change it — JPG or PNG, up to 1{'\u00a0'}MB.</p>
        {adding ? (
          <div className="tinted-box stack">
            <div className="add-staff-row">
              <Input autoFocus aria-label="Name" placeholder="Name" value={name} onChange={(e) => setName(e.target.value)} />
              <Select aria-label="Role" value={role} onChange={(e) => setRole(e.target.value)}>
                <ChoiceOptions choices={STAFF_ROLES.map((r): [string, string] => [r, roleLabel(r)])} />
              </Select>
            </div>
            <Input
              type="password"
              aria-label="Password"
              placeholder="Password (optional — leave blank for no sign-in password)"
              value={password}
              onChange={(e) => setPassword(e.target.value)}
            />
            <div>
              <Button disabled={!name.trim()} onClick={add}>
                Add
              </Button>
            </div>
          </div>
        ) : null}
        {loadError ? <p className="danger small">{loadError}</p> : null}
        <ul className="staff-list">
          {list.map((e) => {
            const isOwnerRow = e.role === 'owner';
            return (
              <Fragment key={e.id}>
                <li className={cx('staff-row', !e.active && 'is-faded')}>
                  {isOwner ? (
                    <button
                      type="button"
                      className="avatar-button"
                      aria-label="Change photo"
                      title="Change photo"
                      onClick={() => {
                        photoFor.current = e.id;
                        picker.current?.click();
                      }}
                    >
                      <EmployeeAvatar name={e.name} avatar={e.avatar} size={36} />
                      <span className="avatar-overlay" aria-hidden>
                        <Camera size={14} />
                      </span>
                    </button>
                  ) : (
                    <EmployeeAvatar name={e.name} avatar={e.avatar} size={36} />
                  )}
                  <span className="staff-name">
                    <span className="strong truncate">{e.name}</span>
                    {e.locked ? <span className="badge tone-danger">Locked</span> : null}
                  </span>
                  {isOwner ? (
                    <span className="row-actions">
                      {e.locked ? (
                        <Button variant="secondary" size="sm" onClick={() => void change(() => api.unlockEmployee(e.id))}>
                          <LockOpen size={14} aria-hidden /> Unlock
                        </Button>
                      ) : null}
                      <Button
                        variant="ghost"
                        size="sm"
                        aria-label="Set password"
                        title={e.has_pin ? 'Change password' : 'Set password'}
                        onClick={() => {
                          setPassOpen((o) => (o === e.id ? null : e.id));
                          setNewPass('');
                        }}
                      >
                        <KeyRound size={16} className={e.has_pin ? 'success-text' : undefined} aria-hidden />
                      </Button>
                      {!isOwnerRow ? (
                        <Button variant="ghost" size="sm" onClick={() => setPermsOpen((o) => (o === e.id ? null : e.id))}>
                          <Shield size={14} aria-hidden /> Permissions
                          {permsOpen === e.id ? <ChevronUp size={14} aria-hidden /> : <ChevronDown size={14} aria-hidden />}
                        </Button>
                      ) : null}
                      <Select
                        aria-label={`Role of ${e.name}`}
                        className="role-select"
                        value={e.role}
                        disabled={isOwnerRow}
                        onChange={(ev) => void change(() => api.updateEmployee(e.id, e.name, ev.target.value))}
                      >
                        <ChoiceOptions choices={(isOwnerRow ? ALL_ROLES : STAFF_ROLES).map((r): [string, string] => [r, roleLabel(r)])} />
                      </Select>
                      {!isOwnerRow ? (
                        <Button
                          variant="ghost"
                          size="sm"
                          aria-label={e.active ? 'Deactivate' : 'Reactivate'}
                          onClick={() => void change(() => api.setEmployeeActive(e.id, !e.active))}
                        >
                          {e.active ? <UserX size={16} className="danger" aria-hidden /> : <UserCheck size={16} className="success-text" aria-hidden />}
                        </Button>
                      ) : null}
                      {e.id !== currentUser?.id ? (
                        <Button variant="ghost" size="sm" aria-label="Delete user" onClick={() => setDeleting((d) => (d === e.id ? null : e.id))}>
                          <Trash2 size={16} aria-hidden />
                        </Button>
                      ) : null}
                    </span>
                  ) : (
                    <span className="muted small">{roleLabel(e.role)}</span>
                  )}
                </li>
                {deleting === e.id ? (
                  <li className="strip strip-danger">
                    <span>
                      Delete <strong>{e.name}</strong>? Their past work stays on record, but they'll be removed from the app.
                    </span>
                    <span className="row-actions">
                      <Button variant="ghost" size="sm" onClick={() => setDeleting(null)}>
                        Cancel
                      </Button>
                      <Button
                        variant="danger"
                        size="sm"
                        onClick={() => {
                          setDeleting(null);
                          api.deleteEmployee(e.id).catch((err) => toast.error(String(err))).finally(() => void reload());
                        }}
                      >
                        Delete
                      </Button>
                    </span>
                  </li>
                ) : null}
                {passOpen === e.id ? (
                  <li className="strip">
                    <form
                      className="button-row grow"
                      onSubmit={(ev) => {
                        ev.preventDefault();
                        if (!newPass) return;
                        void change(
                          () => api.setEmployeePassword(e.id, newPass),
                          () => {
                            setPassOpen(null);
                            setNewPass('');
                          },
                        );
                      }}
                    >
                      <Input
                        autoFocus
                        type="password"
                        aria-label={`New password for ${e.name}`}
                        placeholder={e.has_pin ? 'New password' : 'Set a password'}
                        value={newPass}
                        onChange={(ev) => setNewPass(ev.target.value)}
                      />
                      <Button type="submit" size="sm" disabled={!newPass}>
                        Save
                      </Button>
                    </form>
                  </li>
                ) : null}
                {permsOpen === e.id && !isOwnerRow ? (
                  <li className="strip stack">
                    <p className="small">
                      Areas <span className="strong">{e.name}</span> can access:
                    </p>
                    <div className="perm-grid">
                      {AREA_LABELS.map(([key, label]) => (
                        <Checkbox
                          key={key}
                          label={label}
                          checked={allowed(e.permissions, key)}
                          onChange={() => void change(() => api.setEmployeePermissions(e.id, toggled(e.permissions, key)))}
                        />
                      ))}
                    </div>
                    <p className="small">
                      Sensitive actions <span className="strong">{e.name}</span> can perform:
                    </p>
                    <div className="perm-grid">
                      {ACTION_LABELS.map(([key, label]) => (
                        <Checkbox
                          key={key}
                          label={label}
                          checked={allowed(e.permissions, `action.${key}`)}
                          onChange={() =>
                            void change(() => api.setEmployeePermissions(e.id, toggled(e.permissions, `action.${key}`)))
                          }
                        />
                      ))}
                    </div>
                  </li>
                ) : null}
              </Fragment>
            );
          })}
        </ul>
      </CardContent>
    </Card>
  );
}
