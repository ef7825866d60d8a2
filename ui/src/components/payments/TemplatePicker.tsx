import { useState } from 'react';
import ClipboardList from 'lucide-react/icons/clipboard-list';
import { useApp } from '../../app/provider';
import { api } from '../../lib/api';
import { formatMoney } from '../../lib/format';
import type { LineInput, Template, TemplateListItem } from '../../lib/salesRecords';
import { Button } from '../Button';

/** The Template button: a chosen job template's lines go to the caller. */
export function TemplatePicker({ onApply }: { onApply: (items: LineInput[]) => void }) {
  const { settings } = useApp();
  const [open, setOpen] = useState(false);
  const [list, setList] = useState<TemplateListItem[]>([]);

  function toggle() {
    const next = !open;
    setOpen(next);
    if (next) api.listTemplates<TemplateListItem[]>().then(setList, () => undefined);
  }

  async function choose(id: number) {
    try {
      const template = await api.getTemplate<Template | null>(id);
      if (template) onApply(template.items);
    } catch {
      // The list closes either way; a template that cannot be read adds nothing.
    }
    setOpen(false);
  }

  return (
    <div className="picker-anchor">
      <Button variant="secondary" aria-expanded={open} onClick={toggle}>
        <ClipboardList size={16} aria-hidden /> Template
      </Button>
      {open ? (
        <>
          <div className="picker-layer" onClick={() => setOpen(false)} />
          <div className="template-list" role="menu">
            {list.length === 0 ? (
              <p className="muted small picker-empty">No templates yet. Create them in Settings.</p>
            ) : (
              list.map((t) => (
                <button key={t.id} type="button" role="menuitem" className="suggest-row" onClick={() => void choose(t.id)}>
                  <span>
                    {t.name}
                    <span className="muted"> · {t.item_count} items</span>
                  </span>
                  <span>{formatMoney(t.total, settings.currency_symbol)}</span>
                </button>
              ))
            )}
          </div>
        </>
      ) : null}
    </div>
  );
}
