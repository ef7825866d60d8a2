import { useCallback, useEffect, useState } from 'react';
import PenLine from 'lucide-react/icons/pen-line';
import Trash2 from 'lucide-react/icons/trash-2';
import { useApp } from '../../app/provider';
import { Button } from '../../components/Button';
import { Card, CardContent, CardHeader, CardTitle } from '../../components/Card';
import { api } from '../../lib/api';
import { confirm } from '../../lib/confirm';
import { formatDateTime } from '../../lib/dates';
import { canDoAction } from '../../lib/permissions';
import type { Signature, SignatureTerms, TicketDetail } from '../../lib/records';
import { toast } from '../../lib/toast';
import { SignaturePadModal } from './SignaturePadModal';

export const KIND_LABEL: Record<string, string> = { intake: 'Drop-off', pickup: 'Collection' };

export const shopTerms = (text: string, shop: string): string => text.replaceAll('{shop}', shop);

export function SignaturesCard({ ticket }: { ticket: TicketDetail }) {
  const { settings, currentUser } = useApp();
  const [list, setList] = useState<Signature[]>([]);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [terms, setTerms] = useState<SignatureTerms | null>(null);
  const [pad, setPad] = useState<'intake' | 'pickup' | null>(null);
  const mayDelete = canDoAction(currentUser, 'delete');

  const load = useCallback(
    () =>
      api.listSignatures<Signature[]>(ticket.id).then(
        (l) => {
          setList(l);
          setLoadError(null);
        },
        (e) => setLoadError(String(e)),
      ),
    [ticket.id],
  );
  useEffect(() => {
    void load();
  }, [load]);
  useEffect(() => {
    api.getSignatureTerms<SignatureTerms>().then(setTerms, () => undefined);
  }, []);

  async function remove(s: Signature) {
    const yes = await confirm({ title: 'Remove this signature?', confirmText: 'Remove', danger: true });
    if (!yes) return;
    try {
      await api.deleteSignature(s.id);
      await load();
    } catch (e) {
      toast.error(String(e));
    }
  }

  const signed = (kind: string) => list.some((s) => s.kind === kind);
  return (
    <Card>
      <CardHeader>
        <CardTitle>Signatures</CardTitle>
      </CardHeader>
      <CardContent className="stack">
        <div className="grid-2 tight">
          <Button variant="secondary" onClick={() => setPad('intake')}>
            <PenLine size={16} aria-hidden /> Drop-off
          </Button>
          <Button variant="secondary" onClick={() => setPad('pickup')}>
            <PenLine size={16} aria-hidden /> Collection
          </Button>
        </div>
        {loadError ? <p className="danger small">{loadError}</p> : null}
        {list.length === 0 ? (
          loadError ? null : (
            <p className="muted small">No signatures yet. Capture the customer's agreement at drop-off and collection.</p>
          )
        ) : (
          <>
            {list.map((s) => (
              <div key={s.id} className="signature-entry">
                <div className="button-row spread">
                  <span className="strong small">{KIND_LABEL[s.kind] ?? s.kind}</span>
                  {mayDelete ? (
                    <Button variant="ghost" size="sm" aria-label="Remove signature" onClick={() => void remove(s)}>
                      <Trash2 size={14} aria-hidden />
                    </Button>
                  ) : null}
                </div>
                <img className="signature-image" src={s.image} alt="Signature" />
                <div className="muted small">
                  {s.signer_name} · {formatDateTime(s.signed_at)}
                </div>
              </div>
            ))}
            <p className="small">
              {signed('intake') ? '✓ Drop-off signed' : 'Drop-off not signed'} ·{' '}
              {signed('pickup') ? '✓ Collection signed' : 'Collection not signed'}
            </p>
          </>
        )}
      </CardContent>
      <SignaturePadModal
        open={pad !== null}
        ticketId={ticket.id}
        kind={pad ?? 'intake'}
        defaultName={ticket.customer_name}
        terms={pad && terms ? shopTerms(terms[pad], settings.shop_name) : ''}
        onClose={() => setPad(null)}
        onSaved={() => void load()}
      />
    </Card>
  );
}
