import { useId, useRef, useState } from 'react';
import Check from 'lucide-react/icons/check';
import ImageIcon from 'lucide-react/icons/image';
import { useApp } from '../../app/provider';
import { Button } from '../../components/Button';
import { Card, CardContent, CardHeader, CardTitle } from '../../components/Card';
import { Checkbox } from '../../components/Checkbox';
import { Input, Label, Select, Textarea } from '../../components/fields';
import { api } from '../../lib/api';
import { applyCountryPreset, COUNTRY_PRESETS } from '../../lib/countryPresets';
import { fileToJpegDataUrl } from '../../lib/image';
import { termsFor } from '../../lib/terms';
import { toast } from '../../lib/toast';
import type { ShopSettings } from '../../lib/types';
import { ratePercent, taxWord, typedNumber, typedRate } from './shopForm';

export function ShopDetailsSection() {
  const id = useId();
  const { settings, refresh } = useApp();
  const [form, setForm] = useState<ShopSettings>(() => ({ ...settings }));
  const [saved, setSaved] = useState(false);
  const [saving, setSaving] = useState(false);
  // The rate and fee fields keep what was typed, so "8." can become "8.25".
  const [rateText, setRateText] = useState(() => String(ratePercent(settings.tax_rate)));
  const [feeText, setFeeText] = useState(() => String(settings.expedited_fee_amount));
  const picker = useRef<HTMLInputElement>(null);

  const edit = (patch: Partial<ShopSettings>) => {
    setForm((f) => ({ ...f, ...patch }));
    setSaved(false);
  };
  const text = (key: keyof ShopSettings) => ({
    value: String(form[key] ?? ''),
    onChange: (e: { target: { value: string } }) => edit({ [key]: e.target.value } as Partial<ShopSettings>),
  });
  const T = taxWord(form.tax_label);
  const trade = termsFor(form.trade_preset);
  const typed = termsFor(form.trade_preset, { item: form.item_noun });

  async function save() {
    setSaving(true);
    try {
      try {
        await api.saveSettings(form);
      } catch (e) {
        toast.error(String(e));
        return;
      }
      setSaved(true);
      // The save stood; a failed re-read only means the rest of the window shows the old values.
      await refresh().catch((e) => toast.error(`Saved, but the app couldn't reload the settings: ${String(e)}`));
    } finally {
      setSaving(false);
    }
  }

  async function pickLogo(file: File | undefined) {
    if (!file) return;
    try {
      edit({ logo: await fileToJpegDataUrl(file, 512, 0.9) });
    } catch (e) {
      toast.error(e instanceof Error ? e.message : String(e));
    }
  }

  return (
    <Card>
      <CardHeader>
        <CardTitle>Shop details</CardTitle>
      </CardHeader>
      <CardContent className="stack">
        <div className="field">
          <Label htmlFor={`${id}-name`}>Shop name</Label>
          <Input id={`${id}-name`} {...text('shop_name')} />
        </div>
        <div id="tax" className="grid-2">
          <div className="field">
            <Label htmlFor={`${id}-country`}>Country</Label>
            <Select
              id={`${id}-country`}
              value={form.country}
              onChange={(e) => {
                const preset = COUNTRY_PRESETS.find((p) => p.country === e.target.value);
                if (!preset) return;
                edit(applyCountryPreset(form, preset));
                setRateText(String(ratePercent(preset.tax_rate)));
              }}
            >
              {COUNTRY_PRESETS.some((p) => p.country === form.country) ? null : <option value={form.country}>{form.country}</option>}
              {COUNTRY_PRESETS.map((p) => (
                <option key={p.country} value={p.country}>
                  {p.label}
                </option>
              ))}
            </Select>
          </div>
          <div className="field">
            <Label htmlFor={`${id}-symbol`}>Currency symbol</Label>
            <Input id={`${id}-symbol`} {...text('currency_symbol')} />
          </div>
        </div>
        <div className="grid-2">
          <div className="field">
            <Label htmlFor={`${id}-taxlabel`}>Tax label</Label>
            <Input id={`${id}-taxlabel`} {...text('tax_label')} />
          </div>
          <div className="field">
            <Label htmlFor={`${id}-rate`}>Tax rate (%)</Label>
            <Input
              id={`${id}-rate`}
              type="number"
              step={0.1}
              value={rateText}
              onChange={(e) => {
                setRateText(e.target.value);
                edit({ tax_rate: typedRate(e.target.value) });
              }}
            />
          </div>
        </div>
        <div className="field">
          <Checkbox
            checked={form.tax_after_discount}
            onChange={(v) => edit({ tax_after_discount: v })}
            label={`Apply a discount before ${T} (tax the discounted amount)`}
          />
          <p className="muted small note">
            Off (default): {T} is calculated on the full price before any discount. Turn on if your rules tax the discounted total.
          </p>
        </div>
        <div className="field">
          <Checkbox
            checked={form.prevent_oversell}
            onChange={(v) => edit({ prevent_oversell: v })}
            label="Prevent selling below zero stock"
          />
          <p className="muted small note">
            Off (default): a sale can still go through when stock is short (the till shows a warning). Turn on to block any sale that would take a tracked item below zero.
          </p>
        </div>

        <div id="expedited-fee" className="settings-block stack">
          <h3 className="block-title">Expedited fee — added automatically when you bill an Urgent repair</h3>
          <div className="grid-2">
            <div className="field">
              <Label htmlFor={`${id}-feemode`}>Fee type</Label>
              <Select id={`${id}-feemode`} value={form.expedited_fee_mode} onChange={(e) => edit({ expedited_fee_mode: e.target.value })}>
                <option value="off">No expedited fee</option>
                <option value="flat">Flat amount</option>
                <option value="percent">Percentage of repair</option>
              </Select>
            </div>
            {form.expedited_fee_mode !== 'off' ? (
              <div className="field">
                <Label htmlFor={`${id}-fee`}>
                  {form.expedited_fee_mode === 'percent' ? 'Amount (%)' : `Amount (${form.currency_symbol})`}
                </Label>
                <Input
                  id={`${id}-fee`}
                  type="number"
                  step={0.01}
                  min={0}
                  value={feeText}
                  onChange={(e) => {
                    setFeeText(e.target.value);
                    edit({ expedited_fee_amount: typedNumber(e.target.value) });
                  }}
                />
              </div>
            ) : null}
          </div>
          {form.expedited_fee_mode !== 'off' ? (
            <>
              <div className="field">
                <Label htmlFor={`${id}-feelabel`}>Label on the sale</Label>
                <Input id={`${id}-feelabel`} {...text('expedited_fee_label')} />
              </div>
              <Checkbox
                checked={form.expedited_fee_taxable}
                onChange={(v) => edit({ expedited_fee_taxable: v })}
                label={`Charge ${T} on the expedited fee`}
              />
            </>
          ) : null}
        </div>

        <div className="settings-block stack">
          <h3 className="block-title">Business contact — printed on invoices, quotes &amp; receipts</h3>
          <div className="field">
            <Label htmlFor={`${id}-address`}>Address</Label>
            <Textarea id={`${id}-address`} className="textarea-short" {...text('address')} />
          </div>
          <div className="grid-2">
            <div className="field">
              <Label htmlFor={`${id}-phone`}>Phone</Label>
              <Input id={`${id}-phone`} {...text('phone')} />
            </div>
            <div className="field">
              <Label htmlFor={`${id}-email`}>Email</Label>
              <Input id={`${id}-email`} {...text('email')} />
            </div>
            <div className="field">
              <Label htmlFor={`${id}-web`}>Website</Label>
              <Input id={`${id}-web`} {...text('website')} />
            </div>
            <div className="field">
              <Label htmlFor={`${id}-taxid`}>Tax / business no.</Label>
              <Input id={`${id}-taxid`} {...text('tax_id')} />
            </div>
          </div>
        </div>

        <div id="logo" className="settings-block field">
          <span className="label">Logo</span>
          <div className="button-row">
            {form.logo ? (
              <img className="logo-preview" src={form.logo} alt="Shop logo" />
            ) : (
              <span className="logo-empty">
                <ImageIcon size={20} aria-hidden />
              </span>
            )}
            <Button variant="secondary" size="sm" onClick={() => picker.current?.click()}>
              {form.logo ? 'Change' : 'Upload'}
            </Button>
            {form.logo ? (
              <Button variant="ghost" size="sm" onClick={() => edit({ logo: '' })}>
                Remove
              </Button>
            ) : null}
            <input
              ref={picker}
              type="file"
              accept="image/*"
              hidden
              aria-label="Choose a logo"
              onChange={(e) => {
                const file = e.target.files?.[0];
                e.target.value = '';
                void pickLogo(file);
              }}
            />
          </div>
          <p className="muted small">Shown in the app and on printed tickets, quotes, invoices, and receipts. Save changes to apply.</p>
        </div>

        <div className="settings-block stack">
          <h3 className="block-title">What you repair</h3>
          <p className="muted small">
            The word the app uses for the thing customers bring in — shown on tickets, customer records and more. Leave blank to use your trade's default ({trade.item}).
          </p>
          <div className="grid-2">
            <div className="field">
              <Label htmlFor={`${id}-noun`}>Singular</Label>
              <Input id={`${id}-noun`} placeholder={trade.item} {...text('item_noun')} />
            </div>
            <div className="field">
              <Label htmlFor={`${id}-nouns`}>Plural</Label>
              <Input id={`${id}-nouns`} placeholder={typed.items} {...text('item_noun_plural')} />
            </div>
          </div>
        </div>

        <div className="button-row">
          <Button disabled={saving} onClick={() => void save()}>
            {saving ? 'Saving…' : 'Save changes'}
          </Button>
          {saved ? (
            <span className="success-text inline-icon">
              <Check size={16} aria-hidden /> Saved
            </span>
          ) : null}
        </div>
      </CardContent>
    </Card>
  );
}
