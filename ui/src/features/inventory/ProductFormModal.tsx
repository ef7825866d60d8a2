import { useEffect, useId, useState } from 'react';
import { Button } from '../../components/Button';
import { Checkbox } from '../../components/Checkbox';
import { ChoiceOptions } from '../../components/ChoiceOptions';
import { Input, Label, Select, Textarea } from '../../components/fields';
import { Modal } from '../../components/Modal';
import { api } from '../../lib/api';
import { toast } from '../../lib/toast';
import { SupplierSelect } from './StockPieces';
import { KIND_CHOICES, numberFrom, productForm, productInput, type Product, type ProductInput, type Supplier } from './inventory';

/** The product form; mounted when opened, so it starts afresh each time. */
export function ProductFormModal({
  product,
  onClose,
  onSaved,
}: {
  product: Product | null;
  onClose: () => void;
  onSaved: () => void;
}) {
  const id = useId();
  const [form, setForm] = useState<ProductInput>(() => productForm(product));
  // Number fields keep what is typed, so a half-typed "1." or an emptied field stays on screen.
  const [numbers, setNumbers] = useState(() => ({
    price: String(form.price),
    cost: String(form.cost),
    stock_qty: String(form.stock_qty),
    reorder_level: String(form.reorder_level),
  }));
  const [suppliers, setSuppliers] = useState<Supplier[]>([]);
  const [categories, setCategories] = useState<string[]>([]);
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    api.listSuppliers<Supplier[]>().then(setSuppliers, () => undefined);
    api.listProductCategories().then(setCategories, () => undefined);
  }, []);

  const setText = (key: 'name' | 'sku' | 'barcode' | 'description' | 'category' | 'kind') => (e: { target: { value: string } }) =>
    setForm((f) => ({ ...f, [key]: e.target.value }));
  const setNumber = (key: keyof typeof numbers) => (e: { target: { value: string } }) => {
    const text = e.target.value;
    setNumbers((n) => ({ ...n, [key]: text }));
    setForm((f) => ({ ...f, [key]: numberFrom(text) }));
  };
  const blank = form.name.trim() === '';
  const isNew = product === null;

  async function save() {
    if (blank || saving) return;
    setSaving(true);
    try {
      const input = productInput(form);
      if (product) await api.updateProduct(product.id, input);
      else await api.createProduct<number>(input);
      onSaved();
    } catch (e) {
      toast.error(String(e));
    } finally {
      setSaving(false);
    }
  }

  return (
    <Modal open onClose={onClose} title={isNew ? 'New product' : 'Edit product'} className="modal-wide">
      <form
        className="stack"
        noValidate
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        <div className="grid-2">
          <div className="field">
            <Label htmlFor={`${id}-name`}>Name *</Label>
            <Input id={`${id}-name`} autoFocus value={form.name} onChange={setText('name')} />
          </div>
          <div className="field">
            <Label htmlFor={`${id}-kind`}>Type</Label>
            <Select id={`${id}-kind`} value={form.kind} onChange={setText('kind')}>
              <ChoiceOptions choices={KIND_CHOICES} />
            </Select>
          </div>
        </div>
        <div className="grid-2">
          <div className="field">
            <Label htmlFor={`${id}-sku`}>SKU</Label>
            <Input id={`${id}-sku`} value={form.sku} onChange={setText('sku')} />
          </div>
          <div className="field">
            <Label htmlFor={`${id}-barcode`}>Barcode</Label>
            <Input id={`${id}-barcode`} value={form.barcode} onChange={setText('barcode')} />
          </div>
        </div>
        <div className="grid-2">
          <div className="field">
            <Label htmlFor={`${id}-price`}>Sell price</Label>
            <Input id={`${id}-price`} type="number" step={0.01} value={numbers.price} onChange={setNumber('price')} />
          </div>
          <div className="field">
            <Label htmlFor={`${id}-cost`}>Cost price</Label>
            <Input id={`${id}-cost`} type="number" step={0.01} value={numbers.cost} onChange={setNumber('cost')} />
          </div>
        </div>
        <Checkbox label="Taxable" checked={form.taxable} onChange={(taxable) => setForm((f) => ({ ...f, taxable }))} />
        {form.kind !== 'service' ? (
          <Checkbox
            label="Track stock levels"
            checked={form.track_stock}
            onChange={(track_stock) => setForm((f) => ({ ...f, track_stock }))}
          />
        ) : null}
        {form.kind !== 'service' && form.track_stock ? (
          <div className="grid-2">
            {isNew ? (
              <div className="field">
                <Label htmlFor={`${id}-stock`}>Opening stock</Label>
                <Input id={`${id}-stock`} type="number" step={1} value={numbers.stock_qty} onChange={setNumber('stock_qty')} />
              </div>
            ) : null}
            <div className="field">
              <Label htmlFor={`${id}-reorder`}>Reorder level</Label>
              <Input
                id={`${id}-reorder`}
                type="number"
                step={1}
                value={numbers.reorder_level}
                onChange={setNumber('reorder_level')}
              />
            </div>
          </div>
        ) : null}
        <div className="grid-2">
          <div className="field">
            <Label htmlFor={`${id}-supplier`}>Supplier</Label>
            <SupplierSelect
              id={`${id}-supplier`}
              suppliers={suppliers}
              value={form.supplier_id}
              linked={product ? { id: product.supplier_id, name: product.supplier_name } : null}
              onChange={(supplier_id) => setForm((f) => ({ ...f, supplier_id }))}
            />
          </div>
          <div className="field">
            <Label htmlFor={`${id}-category`}>Category</Label>
            <Input
              id={`${id}-category`}
              list={`${id}-categories`}
              placeholder="e.g. Screens, Batteries"
              value={form.category}
              onChange={setText('category')}
            />
            <datalist id={`${id}-categories`}>
              {categories.map((c) => (
                <option key={c} value={c} />
              ))}
            </datalist>
          </div>
        </div>
        <div className="field">
          <Label htmlFor={`${id}-description`}>Description</Label>
          <Textarea id={`${id}-description`} value={form.description} onChange={setText('description')} />
        </div>
        <div className="dialog-actions">
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" disabled={blank || saving}>
            {saving ? 'Saving…' : isNew ? 'Create product' : 'Save changes'}
          </Button>
        </div>
      </form>
    </Modal>
  );
}
