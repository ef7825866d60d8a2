import { useCallback, useEffect, useState } from 'react';
import ClipboardList from 'lucide-react/icons/clipboard-list';
import Pencil from 'lucide-react/icons/pencil';
import Plus from 'lucide-react/icons/plus';
import Trash2 from 'lucide-react/icons/trash-2';
import { useApp } from '../../app/provider';
import { Button } from '../../components/Button';
import { Card, CardContent, CardHeader, CardTitle } from '../../components/Card';
import { api } from '../../lib/api';
import { formatMoney } from '../../lib/format';
import type { Template, TemplateListItem } from '../../lib/salesRecords';
import { toast } from '../../lib/toast';
import { TemplateEditorModal } from './TemplateEditorModal';

export function TemplateSettings() {
  const { settings } = useApp();
  const [list, setList] = useState<TemplateListItem[]>([]);
  const [editing, setEditing] = useState<{ template: Template | null } | null>(null);
  const reload = useCallback(() => {
    api.listTemplates<TemplateListItem[]>().then(setList, () => undefined);
  }, []);
  useEffect(reload, [reload]);

  async function edit(id: number) {
    try {
      const t = await api.getTemplate<Template | null>(id);
      if (t) setEditing({ template: t });
    } catch (e) {
      toast.error(String(e));
    }
  }

  async function remove(id: number) {
    try {
      await api.deleteTemplate(id);
    } catch (e) {
      toast.error(String(e));
    }
    reload();
  }

  return (
    <Card>
      <CardHeader className="card-header-row">
        <CardTitle>Job templates</CardTitle>
        <Button variant="secondary" size="sm" onClick={() => setEditing({ template: null })}>
          <Plus size={16} aria-hidden /> Add
        </Button>
      </CardHeader>
      <CardContent className="stack">
        <p className="muted small">Save common jobs (parts + labour) to add to a quote, invoice, or sale in one click.</p>
        {list.length === 0 ? (
          <p className="muted text-centre">No templates yet.</p>
        ) : (
          list.map((t) => (
            <div key={t.id} className="template-row">
              <span className="template-tile" aria-hidden>
                <ClipboardList size={18} />
              </span>
              <span className="grow min-0">
                <span className="block strong truncate">{t.name}</span>
                <span className="block muted small">
                  {t.item_count} items · {formatMoney(t.total, settings.currency_symbol)}
                </span>
              </span>
              <Button variant="ghost" size="sm" aria-label="Edit" onClick={() => void edit(t.id)}>
                <Pencil size={16} aria-hidden />
              </Button>
              <Button variant="ghost" size="sm" aria-label="Delete" onClick={() => void remove(t.id)}>
                <Trash2 size={16} className="danger-text" aria-hidden />
              </Button>
            </div>
          ))
        )}
      </CardContent>
      <TemplateEditorModal
        open={editing !== null}
        template={editing?.template ?? null}
        onClose={() => setEditing(null)}
        onSaved={() => {
          setEditing(null);
          reload();
        }}
      />
    </Card>
  );
}
