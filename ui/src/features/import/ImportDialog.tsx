import { useId, useMemo, useRef, useState } from 'react';
import CircleAlert from 'lucide-react/icons/circle-alert';
import CircleCheck from 'lucide-react/icons/circle-check';
import Loader from 'lucide-react/icons/loader-circle';
import TriangleAlert from 'lucide-react/icons/triangle-alert';
import Upload from 'lucide-react/icons/upload';
import { Button } from '../../components/Button';
import { Label, Select } from '../../components/fields';
import { Modal } from '../../components/Modal';
import { api } from '../../lib/api';
import {
  buildRows,
  guessMapping,
  KINDS,
  missingRequired,
  numberChecks,
  plural,
  type CsvRow,
  type ImportKind,
  type ImportRow,
} from './importFields';
import './import.css';

export interface ImportSummary {
  imported: number;
  skipped: number;
  errors: string[];
}

type Step = 'choose' | 'map' | 'importing' | 'done';

const PREVIEW_ROWS = 6;
const SHOWN_CHECKS = 5;

const SENDERS: Record<ImportKind, (rows: ImportRow[]) => Promise<ImportSummary>> = {
  customers: (rows) => api.importCustomers<ImportSummary>(rows),
  products: (rows) => api.importProducts<ImportSummary>(rows),
  suppliers: (rows) => api.importSuppliers<ImportSummary>(rows),
  devices: (rows) => api.importAssets<ImportSummary>(rows),
};

/** The CSV parser, fetched from the app's own bundle the first time a file is chosen. */
async function parseCsv(file: File): Promise<{ rows: CsvRow[]; headings: string[] }> {
  const Papa = (await import('papaparse')).default;
  return new Promise((resolve, reject) => {
    Papa.parse<CsvRow>(file, {
      header: true,
      skipEmptyLines: true,
      complete: (results) => resolve({ rows: results.data, headings: results.meta.fields ?? [] }),
      error: (err) => reject(err),
    });
  });
}

export function ImportDialog({
  kind,
  open,
  onClose,
  onImported,
}: {
  kind: ImportKind;
  open: boolean;
  onClose: () => void;
  onImported?: () => void;
}) {
  const id = useId();
  const info = KINDS[kind];
  const fileInput = useRef<HTMLInputElement>(null);
  const [step, setStep] = useState<Step>('choose');
  const [fileName, setFileName] = useState('');
  const [headings, setHeadings] = useState<string[]>([]);
  const [rows, setRows] = useState<CsvRow[]>([]);
  const [mapping, setMapping] = useState<Record<string, string>>({});
  const [summary, setSummary] = useState<ImportSummary | null>(null);
  const [error, setError] = useState<string | null>(null);

  const reset = () => {
    setStep('choose');
    setFileName('');
    setHeadings([]);
    setRows([]);
    setMapping({});
    setSummary(null);
    setError(null);
  };
  const close = () => {
    reset();
    onClose();
  };

  const toSend = useMemo(() => buildRows(info.fields, mapping, rows), [info.fields, mapping, rows]);
  const checks = useMemo(() => numberChecks(info.fields, mapping, rows), [info.fields, mapping, rows]);
  const missing = missingRequired(info.fields, mapping);

  async function chosen(file: File | undefined) {
    if (!file) return;
    setError(null);
    setFileName(file.name);
    if (fileInput.current) fileInput.current.value = '';
    try {
      const parsed = await parseCsv(file);
      const usable = parsed.headings.filter((h) => h.trim() !== '');
      if (usable.length === 0) {
        setError("That file didn't have a header row we could read.");
        return;
      }
      setHeadings(usable);
      setRows(parsed.rows);
      setMapping(guessMapping(info.fields, usable));
      setStep('map');
    } catch (e) {
      setError(e instanceof Error ? e.message : String(e));
    }
  }

  async function runImport() {
    setStep('importing');
    setError(null);
    try {
      const result = await SENDERS[kind](toSend);
      setSummary(result);
      setStep('done');
      onImported?.();
    } catch (e) {
      setError(String(e));
      setStep('map');
    }
  }

  return (
    <Modal open={open} onClose={close} title={info.title} className="modal-import">
      {error ? (
        <div className="import-error" role="alert">
          <CircleAlert size={18} aria-hidden />
          <span className="break">{error}</span>
        </div>
      ) : null}

      {step === 'choose' ? (
        <div className="stack">
          <p>
            Upload a <strong>.csv</strong> file exported from your old software. The first row should be column headings.
            You'll match the columns on the next screen, so the exact layout doesn't matter.
          </p>
          <label className="import-drop">
            <Upload size={28} aria-hidden />
            <span className="strong">Choose a CSV file</span>
            <input
              ref={fileInput}
              type="file"
              accept=".csv,text/csv"
              className="visually-hidden"
              onChange={(e) => void chosen(e.target.files?.[0])}
            />
          </label>
        </div>
      ) : null}

      {step === 'map' ? (
        <div className="stack">
          <p>
            <strong className="break">{fileName}</strong> — {rows.length} row{rows.length === 1 ? '' : 's'}. Match your columns to
            each field (we've guessed where we could). Rows that already exist are skipped automatically.
          </p>
          <div className="import-mapping">
            {info.fields.map((field) => (
              <div key={field.key} className="import-map-row">
                <Label htmlFor={`${id}-${field.key}`}>
                  {field.label}
                  {field.required ? <span className="danger"> *</span> : null}
                </Label>
                <Select
                  id={`${id}-${field.key}`}
                  value={mapping[field.key] ?? ''}
                  onChange={(e) => setMapping((m) => ({ ...m, [field.key]: e.target.value }))}
                >
                  <option value="">— skip —</option>
                  {headings.map((h) => (
                    <option key={h} value={h}>
                      {h}
                    </option>
                  ))}
                </Select>
              </div>
            ))}
          </div>

          {toSend.length > 0 ? (
            <div className="import-preview">
              <table className="data-table">
                <thead>
                  <tr>
                    {info.fields.map((field) => (
                      <th key={field.key}>{field.label}</th>
                    ))}
                  </tr>
                </thead>
                <tbody>
                  {toSend.slice(0, PREVIEW_ROWS).map((row, i) => (
                    <tr key={i}>
                      {info.fields.map((field) => {
                        const value = row[field.key];
                        const check = checks.find((c) => c.row === i + 1 && c.label === field.label);
                        return (
                          <td key={field.key} className={check ? 'import-check-cell' : undefined} title={check ? `Written as “${check.text}”` : undefined}>
                            {value === null || value === undefined || value === '' ? <span className="faint">—</span> : String(value)}
                          </td>
                        );
                      })}
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
          ) : null}

          {checks.length > 0 ? (
            <div className="import-checks" role="status">
              <TriangleAlert size={18} aria-hidden />
              <div>
                <p>
                  {checks.length === 1 ? '1 number was' : `${checks.length} numbers were`} read differently from how{' '}
                  {checks.length === 1 ? 'it is' : 'they are'} written. Check {checks.length === 1 ? 'it' : 'them'} before you import:
                </p>
                <ul>
                  {checks.slice(0, SHOWN_CHECKS).map((c) => (
                    <li key={`${c.row}-${c.label}`}>
                      Row {c.row}, {c.label}: “{c.text}” → {c.value ?? '—'}
                    </li>
                  ))}
                  {checks.length > SHOWN_CHECKS ? <li>and {checks.length - SHOWN_CHECKS} more</li> : null}
                </ul>
              </div>
            </div>
          ) : null}

          {missing ? (
            <p className="danger small">Please choose which column holds the {missing.label.toLowerCase()}.</p>
          ) : null}
          <div className="dialog-actions import-actions">
            <Button variant="ghost" onClick={reset}>
              Choose a different file
            </Button>
            <Button disabled={missing !== null} onClick={() => void runImport()}>
              Import {plural(rows.length, info.noun)}
            </Button>
          </div>
        </div>
      ) : null}

      {step === 'importing' ? (
        <div className="import-status">
          <Loader size={28} className="spin" aria-hidden />
          <span>Importing…</span>
        </div>
      ) : null}

      {step === 'done' && summary ? (
        <div className="stack">
          <div className="import-status">
            <CircleCheck size={36} className="success-text" aria-hidden />
            <span className="empty-title">Import complete</span>
            <span>
              {summary.imported} added
              {summary.skipped > 0 ? ` · ${summary.skipped} skipped (already existed or blank)` : ''}
            </span>
          </div>
          {summary.errors.length > 0 ? (
            <div className="tinted-box small muted">
              <p>Some rows were skipped:</p>
              <ul className="import-errors">
                {summary.errors.map((message, i) => (
                  <li key={i} className="break">
                    {message}
                  </li>
                ))}
              </ul>
            </div>
          ) : null}
          <div className="dialog-actions">
            <Button variant="ghost" onClick={reset}>
              Import another file
            </Button>
            <Button onClick={close}>Done</Button>
          </div>
        </div>
      ) : null}
    </Modal>
  );
}
