import { Input, Label, Select } from '../../components/fields';
import { applyCountryPreset, COUNTRY_PRESETS } from '../../lib/countryPresets';
import { cx } from '../../lib/cx';
import type { ShopSettings } from '../../lib/types';
import { TRADES } from './trades';

interface StepProps {
  draft: ShopSettings;
  setDraft: (next: ShopSettings) => void;
}

export function ShopStep({ draft, setDraft }: StepProps) {
  // A stored country that no preset knows shows as the first entry until a choice is made.
  const shown = COUNTRY_PRESETS.some((p) => p.country === draft.country) ? draft.country : COUNTRY_PRESETS[0].country;
  return (
    <div className="stack">
      <div className="field">
        <Label htmlFor="setup-shop-name">Shop name</Label>
        <Input
          id="setup-shop-name"
          autoFocus
          placeholder="e.g. Corner Repairs"
          value={draft.shop_name}
          onChange={(e) => setDraft({ ...draft, shop_name: e.target.value })}
        />
      </div>
      <div className="field">
        <Label htmlFor="setup-country">Country</Label>
        <Select
          id="setup-country"
          value={shown}
          onChange={(e) => {
            const preset = COUNTRY_PRESETS.find((p) => p.country === e.target.value);
            if (preset) setDraft(applyCountryPreset(draft, preset));
          }}
        >
          {COUNTRY_PRESETS.map((p) => (
            <option key={p.country} value={p.country}>
              {p.label}
            </option>
          ))}
        </Select>
        <p className="muted small">
          Sets your currency ({draft.currency}) and {draft.tax_label} rate ({Math.round(draft.tax_rate * 100)}%). You
          can change these anytime in Settings.
        </p>
      </div>
    </div>
  );
}

export function TradeStep({ draft, setDraft }: StepProps) {
  return (
    <div className="stack">
      <p className="muted">
        What kind of repair business do you run? This tailors the app's wording and sets up sensible defaults — you can
        customise everything later.
      </p>
      <div className="trade-grid">
        {TRADES.map((t) => (
          <button
            key={t.key}
            type="button"
            aria-pressed={draft.trade_preset === t.key}
            className={cx('choice trade-choice', draft.trade_preset === t.key && 'is-selected')}
            onClick={() => setDraft({ ...draft, trade_preset: t.key })}
          >
            <span className="trade-label">{t.label}</span>
            <span className="muted small">{t.example}</span>
          </button>
        ))}
      </div>
    </div>
  );
}

export function OwnerStep({ name, setName }: { name: string; setName: (name: string) => void }) {
  return (
    <div className="stack">
      <p className="muted">Create the first user — the owner. You can add staff later.</p>
      <div className="field">
        <Label htmlFor="setup-owner-name">Your name</Label>
        <Input
          id="setup-owner-name"
          autoFocus
          placeholder="e.g. Alex Morgan"
          value={name}
          onChange={(e) => setName(e.target.value)}
        />
      </div>
    </div>
  );
}
