import { useState } from 'react';
import Upload from 'lucide-react/icons/upload';
import { Button } from '../../components/Button';
import { Card, CardContent, CardHeader, CardTitle } from '../../components/Card';
import { useTerms } from '../../lib/terms';
import { ImportDialog } from './ImportDialog';
import type { ImportKind } from './importFields';

export function ImportDataSection() {
  const terms = useTerms();
  const [kind, setKind] = useState<ImportKind | null>(null);
  const buttons: Array<[ImportKind, string]> = [
    ['customers', 'Import customers'],
    ['products', 'Import products'],
    ['suppliers', 'Import suppliers'],
    ['devices', `Import ${terms.items}`],
  ];
  return (
    <Card>
      <CardHeader>
        <CardTitle>Import data</CardTitle>
      </CardHeader>
      <CardContent className="stack">
        <p className="muted">
          Moving from other software? Bring your data in from CSV files you exported from it. You'll match the columns
          before anything is added, and existing records are skipped.
        </p>
        <div className="button-row">
          {buttons.map(([k, label]) => (
            <Button key={k} variant="secondary" onClick={() => setKind(k)}>
              <Upload size={16} aria-hidden /> {label}
            </Button>
          ))}
        </div>
        <p className="small muted">
          Tip: import <span className="medium">customers first</span> — {terms.items} are matched to them by name, email or
          phone.
        </p>
      </CardContent>
      {/* A fresh dialog for each button; closing it throws it away. */}
      {kind ? <ImportDialog key={kind} kind={kind} open onClose={() => setKind(null)} /> : null}
    </Card>
  );
}
