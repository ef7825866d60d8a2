import { useEffect, useState } from 'react';
import { useParams } from 'react-router-dom';
import { api } from '../../lib/api';
import { formatDateTime } from '../../lib/dates';
import { fieldRows, ticketFieldDefs } from '../../lib/fieldValues';
import type { FieldDef, Signature, TicketDetail } from '../../lib/records';
import { useTerms } from '../../lib/terms';
import { usePrintZoom } from './usePrintZoom';
import { PrintSheet } from './PrintSheet';

const capitalise = (w: string) => (w ? w[0].toUpperCase() + w.slice(1) : w);

export function TicketPrint() {
  usePrintZoom();
  const id = Number(useParams().id);
  const { Item } = useTerms();
  const [ticket, setTicket] = useState<TicketDetail | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [signatures, setSignatures] = useState<Signature[]>([]);
  const [defs, setDefs] = useState<FieldDef[] | null>(null);

  useEffect(() => {
    api.getTicket<TicketDetail | null>(id).then(
      async (t) => {
        setTicket(t);
        if (t) setDefs(await ticketFieldDefs(t, () => api.listAssetTypes(), (a) => api.getAsset(a)));
      },
      (e) => setError(String(e)),
    );
    api.listSignatures<Signature[]>(id).then(setSignatures, () => undefined);
  }, [id]);

  if (!ticket) return <div className={error ? 'center danger' : 'center muted'}>{error ?? 'Loading…'}</div>;
  const t = ticket;
  return (
    <PrintSheet kind="Repair Ticket" number={t.number} dates={<div className="sheet-kind">{formatDateTime(t.created_at)}</div>}>
        <div className="sheet-columns">
          <section>
            <h2 className="sheet-heading">Customer</h2>
            <div className="strong">{t.customer_name}</div>
            {t.customer_phone ? <div>{t.customer_phone}</div> : null}
            {t.customer_email ? <div>{t.customer_email}</div> : null}
          </section>
          <section>
            <h2 className="sheet-heading">{Item}</h2>
            <div>{t.asset_name ?? '—'}</div>
            {t.asset_type_label ? <div>{t.asset_type_label}</div> : null}
            {fieldRows(defs, t.asset_fields).map((r) => (
              <div key={r.key}>
                <span className="sheet-grey">{r.label}:</span> {r.value}
              </div>
            ))}
          </section>
        </div>
        <section>
          <h2 className="sheet-heading">Reported fault</h2>
          <div className="sheet-box sheet-box-tall pre-line">{t.reported_fault ?? ''}</div>
        </section>
        {t.diagnosis ? (
          <section>
            <h2 className="sheet-heading">Diagnosis / work done</h2>
            <div className="sheet-box pre-line">{t.diagnosis}</div>
          </section>
        ) : null}
        <div className="sheet-pairs">
          <div>
            <span className="sheet-grey">Status:</span> <span className="strong">{t.status_label}</span>
          </div>
          <div>
            <span className="sheet-grey">Priority:</span> <span className="strong">{capitalise(t.priority)}</span>
          </div>
          <div>
            <span className="sheet-grey">Promised:</span> <span className="strong">{t.promised_at || '—'}</span>
          </div>
          <div>
            <span className="sheet-grey">Technician:</span> <span className="strong">{t.assigned_name ?? '—'}</span>
          </div>
        </div>
        {signatures.length > 0 ? (
          <div className="sheet-signatures">
            {signatures.map((s) => (
              <div key={s.id} className="sheet-signature">
                <div className="strong">{s.kind === 'intake' ? 'Drop-off authorisation' : 'Collection confirmation'}</div>
                {s.terms ? <p className="pre-line">{s.terms}</p> : null}
                <div className="sheet-signature-row">
                  <img src={s.image} alt="Signature" />
                  <div className="sheet-signer">
                    <div className="sheet-black">{s.signer_name}</div>
                    <div>{formatDateTime(s.signed_at)}</div>
                  </div>
                </div>
              </div>
            ))}
          </div>
        ) : (
          <footer className="sheet-footer">
            <div className="sheet-sign-lines">
              <div className="sheet-line sheet-line-half">Customer signature</div>
              <div className="sheet-line sheet-line-third">Date collected</div>
            </div>
          </footer>
        )}
    </PrintSheet>
  );
}
