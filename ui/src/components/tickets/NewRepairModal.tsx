import { useEffect, useId, useRef, useState } from 'react';
import { useApp } from '../../app/provider';
import { api } from '../../lib/api';
import type { Asset, AssetType } from '../../lib/records';
import { useTerms } from '../../lib/terms';
import { toast } from '../../lib/toast';
import type { Employee } from '../../lib/types';
import { cx } from '../../lib/cx';
import { AssetFieldInputs } from '../AssetFields';
import { Button } from '../Button';
import { Input, Label, Select, Textarea } from '../fields';
import { ChoiceOptions } from '../ChoiceOptions';
import { Modal } from '../Modal';
import { RepairPlanFields } from './RepairPlanFields';
import { assetKey, newAssetInput, newTicketInput, type RepairForm } from './newRepair';

const emptyForm = (): RepairForm => ({
  mode: 'new',
  assetId: null,
  typeId: null,
  name: '',
  fields: {},
  fault: '',
  priority: 'normal',
  technicianId: null,
  promised: '',
});

export function NewRepairModal({
  open,
  onClose,
  customerId,
  onCreated,
}: {
  open: boolean;
  onClose: () => void;
  customerId: number;
  onCreated: (ticketId: number) => void;
}) {
  const id = useId();
  const { currentUser } = useApp();
  const { item, Item } = useTerms();
  const [types, setTypes] = useState<AssetType[]>([]);
  const [assets, setAssets] = useState<Asset[]>([]);
  const [staff, setStaff] = useState<Employee[]>([]);
  const [form, setForm] = useState<RepairForm>(emptyForm);
  const [creating, setCreating] = useState(false);
  // The item a failed try created, so that trying again books the repair on it.
  const made = useRef<{ key: string; id: number } | null>(null);

  useEffect(() => {
    if (!open) return;
    let live = true;
    made.current = null;
    setForm(emptyForm());
    void Promise.all([
      api.listAssetTypes<AssetType[]>().catch(() => []),
      api.listCustomerAssets<Asset[]>(customerId).catch(() => []),
      api.listEmployees().catch(() => []),
    ]).then(([t, a, e]) => {
      if (!live) return;
      setTypes(t);
      setAssets(a);
      setStaff(e.filter((x) => x.active));
      setForm({ ...emptyForm(), typeId: t[0]?.id ?? null, mode: a.length > 0 ? 'existing' : 'new', assetId: a[0]?.id ?? null });
    });
    return () => {
      live = false;
    };
  }, [open, customerId]);

  const set = (patch: Partial<RepairForm>) => setForm((f) => ({ ...f, ...patch }));
  const fields = types.find((t) => t.id === form.typeId)?.fields ?? [];
  const canCreate = (form.mode === 'existing' || form.name.trim() !== '') && !creating;

  async function create() {
    if (!canCreate) return;
    setCreating(true);
    try {
      let assetId = form.mode === 'existing' ? form.assetId : null;
      if (form.mode === 'new') {
        const key = assetKey(form);
        if (made.current?.key === key) assetId = made.current.id;
        else {
          assetId = await api.createAsset<number>(newAssetInput(customerId, form));
          made.current = { key, id: assetId };
        }
      }
      const ticketId = await api.createTicket(newTicketInput(customerId, assetId, form, currentUser?.id ?? null));
      onCreated(ticketId);
    } catch (e) {
      toast.error(`Couldn't create the repair: ${String(e)}`);
    } finally {
      setCreating(false);
    }
  }

  return (
    <Modal open={open} onClose={onClose} title="New repair" className="modal-wide">
      <div className="stack">
        {assets.length > 0 ? (
          <div className="toggle-pair">
            {(['existing', 'new'] as const).map((mode) => (
              <button
                key={mode}
                type="button"
                aria-pressed={form.mode === mode}
                className={cx('choice', 'toggle-choice', form.mode === mode && 'is-selected')}
                onClick={() => set({ mode })}
              >
                {mode === 'existing' ? `Existing ${item}` : `New ${item}`}
              </button>
            ))}
          </div>
        ) : null}
        {form.mode === 'existing' ? (
          <div className="field">
            <Label htmlFor={`${id}-asset`}>{Item} being repaired</Label>
            <Select id={`${id}-asset`} value={form.assetId ?? ''} onChange={(e) => set({ assetId: Number(e.target.value) })}>
              {assets.map((a) => (
                <option key={a.id} value={a.id}>
                  {a.name}
                  {a.asset_type_label ? ` — ${a.asset_type_label}` : ''}
                </option>
              ))}
            </Select>
          </div>
        ) : (
          <>
            <div className="grid-2">
              <div className="field">
                <Label htmlFor={`${id}-type`}>{Item} type</Label>
                <Select
                  id={`${id}-type`}
                  value={form.typeId ?? ''}
                  onChange={(e) => set({ typeId: e.target.value ? Number(e.target.value) : null, fields: {} })}
                >
                  <ChoiceOptions choices={types.map((t): [number, string] => [t.id, t.label])} />
                </Select>
              </div>
              <div className="field">
                <Label htmlFor={`${id}-name`}>{Item} name / label *</Label>
                <Input
                  id={`${id}-name`}
                  placeholder="e.g. Dell XPS 13"
                  value={form.name}
                  onChange={(e) => set({ name: e.target.value })}
                />
              </div>
            </div>
            <AssetFieldInputs
              fields={fields}
              values={form.fields}
              onChange={(key, value) => setForm((f) => ({ ...f, fields: { ...f.fields, [key]: value } }))}
            />
          </>
        )}
        <hr className="rule" />
        <div className="field">
          <Label htmlFor={`${id}-fault`}>Reported fault</Label>
          <Textarea
            id={`${id}-fault`}
            placeholder="What's wrong / what the customer reported…"
            value={form.fault}
            onChange={(e) => set({ fault: e.target.value })}
          />
        </div>
        <RepairPlanFields idPrefix={id} assignLabel="Assign to" plan={form} staff={staff} onChange={set} />
      </div>
      <div className="dialog-actions">
        <Button variant="ghost" onClick={onClose}>
          Cancel
        </Button>
        <Button disabled={!canCreate} onClick={() => void create()}>
          {creating ? 'Creating…' : 'Create repair ticket'}
        </Button>
      </div>
    </Modal>
  );
}
