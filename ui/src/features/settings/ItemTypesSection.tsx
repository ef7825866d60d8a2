import { useCallback, useEffect, useId, useState } from 'react';
import Boxes from 'lucide-react/icons/boxes';
import Eye from 'lucide-react/icons/eye';
import EyeOff from 'lucide-react/icons/eye-off';
import Pencil from 'lucide-react/icons/pencil';
import Plus from 'lucide-react/icons/plus';
import Trash2 from 'lucide-react/icons/trash-2';
import { Button } from '../../components/Button';
import { Card, CardContent, CardHeader, CardTitle } from '../../components/Card';
import { Checkbox } from '../../components/Checkbox';
import { ChoiceOptions } from '../../components/ChoiceOptions';
import { Input, Label, Select, Textarea } from '../../components/fields';
import { Modal } from '../../components/Modal';
import { api } from '../../lib/api';
import { confirm } from '../../lib/confirm';
import { FIELD_TYPE_LABELS, fieldTypeLabel } from '../../lib/fieldValues';
import type { AssetTypeAdmin, FieldDefAdmin } from '../../lib/records';
import { useTerms, type Terms } from '../../lib/terms';
import { toast } from '../../lib/toast';
import { choiceLines, typeSummary } from './itemTypeText';

const fail = (e: unknown) => toast.error(String(e));

export function ItemTypesSection() {
  const terms = useTerms();
  const [types, setTypes] = useState<AssetTypeAdmin[]>([]);
  const [adding, setAdding] = useState(false);
  const [editingId, setEditingId] = useState<number | null>(null);

  const reload = useCallback(
    () =>
      api.listAssetTypesAdmin<AssetTypeAdmin[]>().then(
        (list) => {
          setTypes(list);
          return list;
        },
        (e) => {
          fail(e);
          return null;
        },
      ),
    [],
  );
  useEffect(() => {
    void reload();
  }, [reload]);

  const run = (call: () => Promise<unknown>) => call().then(() => reload(), fail);

  async function remove(t: AssetTypeAdmin) {
    const yes = await confirm({
      title: `Delete the ${terms.item} type "${t.label}"?`,
      message: "This can't be undone. To keep the type but hide it from new repairs, deactivate it instead.",
      confirmText: 'Delete',
      danger: true,
    });
    if (yes) await run(() => api.deleteAssetType(t.id));
  }

  const editing = types.find((t) => t.id === editingId) ?? null;
  return (
    <Card>
      <CardHeader className="card-header-row">
        <CardTitle>{terms.Item} types</CardTitle>
        <Button variant="secondary" size="sm" onClick={() => setAdding(true)}>
          <Plus size={16} aria-hidden /> Add
        </Button>
      </CardHeader>
      <CardContent className="stack">
        <p className="muted small">
          The kinds of {terms.items} you accept for repair — these are the options in the "{terms.Item} type" dropdown when you start a repair. Add your own, and give each one the detail fields you want to capture.
        </p>
        <ul className="type-list">
          {types.map((t) => (
            <li key={t.id} className="type-row">
              <span className="stat-icon tone-primary small-icon">
                <Boxes size={18} aria-hidden />
              </span>
              <span className="grow min-0">
                <span className="strong">{t.label}</span>
                {!t.active ? <span className="badge tone-neutral badge-gap">Inactive</span> : null}
                <span className="muted small block">{typeSummary(t.fields.length, t.in_use, terms)}</span>
              </span>
              <span className="row-actions">
                <Button variant="ghost" size="sm" aria-label="Edit" onClick={() => setEditingId(t.id)}>
                  <Pencil size={16} aria-hidden />
                </Button>
                <Button
                  variant="ghost"
                  size="sm"
                  aria-label={t.active ? 'Deactivate' : 'Activate'}
                  title={t.active ? 'Hide from new repairs' : 'Show in new repairs'}
                  onClick={() => void run(() => api.setAssetTypeActive(t.id, !t.active))}
                >
                  {t.active ? <EyeOff size={16} aria-hidden /> : <Eye size={16} aria-hidden />}
                </Button>
                <Button variant="ghost" size="sm" aria-label="Delete" onClick={() => void remove(t)}>
                  <Trash2 size={16} className="danger" aria-hidden />
                </Button>
              </span>
            </li>
          ))}
        </ul>
      </CardContent>
      <NewItemTypeModal
        open={adding}
        terms={terms}
        onClose={() => setAdding(false)}
        onAdded={() => {
          setAdding(false);
          void reload();
        }}
      />
      {editing ? (
        <EditItemTypeModal
          type={editing}
          terms={terms}
          onClose={() => {
            setEditingId(null);
            void reload();
          }}
          onChanged={() => reload().then((list) => list && !list.some((t) => t.id === editingId) && setEditingId(null))}
        />
      ) : null}
    </Card>
  );
}

function NewItemTypeModal({ open, terms, onClose, onAdded }: { open: boolean; terms: Terms; onClose: () => void; onAdded: () => void }) {
  const [name, setName] = useState('');
  const [busy, setBusy] = useState(false);
  useEffect(() => {
    if (open) setName('');
  }, [open]);
  async function add() {
    const label = name.trim();
    if (!label) return;
    setBusy(true);
    try {
      await api.createAssetType(label);
      onAdded();
    } catch (e) {
      fail(e);
    } finally {
      setBusy(false);
    }
  }
  return (
    <Modal open={open} onClose={onClose} title={`New ${terms.item} type`}>
      <div className="field">
        <Label htmlFor="new-type-name">Name</Label>
        <Input
          id="new-type-name"
          autoFocus
          placeholder="e.g. Smartwatch, Games console, TV"
          value={name}
          onChange={(e) => setName(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') void add();
          }}
        />
        <p className="muted small">You can add detail fields (make, model, serial…) after it's created.</p>
      </div>
      <div className="dialog-actions">
        <Button variant="ghost" onClick={onClose}>
          Cancel
        </Button>
        <Button disabled={busy || !name.trim()} onClick={() => void add()}>
          {busy ? 'Adding…' : 'Add'}
        </Button>
      </div>
    </Modal>
  );
}

function EditItemTypeModal({
  type,
  terms,
  onClose,
  onChanged,
}: {
  type: AssetTypeAdmin;
  terms: Terms;
  onClose: () => void;
  onChanged: () => Promise<unknown>;
}) {
  const [name, setName] = useState(type.label);
  // The field open in the editor: a field, "new", or none; the counter restarts the form on each open.
  const [editor, setEditor] = useState<{ field: FieldDefAdmin | null; n: number } | null>(null);
  useEffect(() => setName(type.label), [type.label]);

  const rename = () =>
    api.renameAssetType(type.id, name.trim()).then(() => onChanged(), fail);
  const removeField = (f: FieldDefAdmin) => api.deleteAssetField(f.id).then(() => onChanged(), fail);

  return (
    <Modal open onClose={onClose} title={`Edit ${terms.item} type`} className="modal-wide">
      <div className="stack">
        <div className="field">
          <Label htmlFor="edit-type-name">Name</Label>
          <div className="button-row">
            <Input id="edit-type-name" value={name} onChange={(e) => setName(e.target.value)} />
            <Button variant="secondary" disabled={!name.trim() || name.trim() === type.label} onClick={() => void rename()}>
              Rename
            </Button>
          </div>
        </div>
        <div className="button-row spread">
          <h3 className="block-title">Detail fields</h3>
          <Button variant="secondary" size="sm" onClick={() => setEditor((e) => ({ field: null, n: (e?.n ?? 0) + 1 }))}>
            <Plus size={16} aria-hidden /> Add field
          </Button>
        </div>
        {type.fields.length === 0 && !editor ? (
          <p className="muted small">No custom fields yet — repairs of this type just capture a name.</p>
        ) : null}
        <ul className="type-list">
          {type.fields.map((f) => (
            <li key={f.id} className="type-row">
              <span className="grow min-0">
                <span className="strong">{f.label}</span> <span className="muted small">{fieldTypeLabel(f.field_type)}</span>
                {f.required ? <span className="badge tone-primary badge-gap">Required</span> : null}
              </span>
              <span className="row-actions">
                <Button variant="ghost" size="sm" aria-label="Edit field" onClick={() => setEditor((e) => ({ field: f, n: (e?.n ?? 0) + 1 }))}>
                  <Pencil size={16} aria-hidden />
                </Button>
                <Button variant="ghost" size="sm" aria-label="Remove field" onClick={() => void removeField(f)}>
                  <Trash2 size={16} className="danger" aria-hidden />
                </Button>
              </span>
            </li>
          ))}
        </ul>
        {editor ? (
          <FieldEditor
            key={editor.n}
            typeId={type.id}
            field={editor.field}
            onCancel={() => setEditor(null)}
            onSaved={() => {
              setEditor(null);
              void onChanged();
            }}
          />
        ) : null}
      </div>
      <div className="dialog-actions">
        <Button onClick={onClose}>Done</Button>
      </div>
    </Modal>
  );
}

function FieldEditor({
  typeId,
  field,
  onCancel,
  onSaved,
}: {
  typeId: number;
  field: FieldDefAdmin | null;
  onCancel: () => void;
  onSaved: () => void;
}) {
  const id = useId();
  const [label, setLabel] = useState(field?.label ?? '');
  const [fieldType, setFieldType] = useState<string>(field?.field_type ?? 'text');
  const [required, setRequired] = useState(field?.required ?? false);
  const [choices, setChoices] = useState((field?.options ?? []).join('\n'));
  const [busy, setBusy] = useState(false);

  async function save() {
    const name = label.trim();
    if (!name) return;
    const options = fieldType === 'select' ? choiceLines(choices) : null;
    if (options && options.length === 0) {
      toast.error('A dropdown field needs at least one choice.');
      return;
    }
    setBusy(true);
    try {
      if (field) await api.updateAssetField(field.id, name, fieldType, options, required);
      else await api.addAssetField(typeId, name, fieldType, options, required);
      onSaved();
    } catch (e) {
      fail(e);
    } finally {
      setBusy(false);
    }
  }

  return (
    <div className="field-editor stack">
      <div className="grid-2">
        <div className="field">
          <Label htmlFor="field-label">Field name</Label>
          <Input
            id="field-label"
            autoFocus
            placeholder="e.g. Make, Serial no, Colour"
            value={label}
            onChange={(e) => setLabel(e.target.value)}
          />
        </div>
        <div className="field">
          <Label htmlFor="field-type">Type</Label>
          <Select id="field-type" value={fieldType} onChange={(e) => setFieldType(e.target.value)}>
            <ChoiceOptions choices={FIELD_TYPE_LABELS} />
          </Select>
        </div>
      </div>
      {fieldType === 'select' ? (
        <div className="field">
          <Label htmlFor="field-options">Choices (one per line)</Label>
          <Textarea id="field-options" placeholder={'Small\nMedium\nLarge'} value={choices} onChange={(e) => setChoices(e.target.value)} />
        </div>
      ) : null}
      <Checkbox checked={required} onChange={setRequired} label="Required" />
      <div className="button-row end" id={`${id}-actions`}>
        <Button variant="ghost" onClick={onCancel}>
          Cancel
        </Button>
        <Button disabled={busy || !label.trim()} onClick={() => void save()}>
          {busy ? 'Saving…' : field ? 'Save field' : 'Add field'}
        </Button>
      </div>
    </div>
  );
}
