import { useEffect, useId, useState } from 'react';
import Check from 'lucide-react/icons/check';
import { Button } from '../../components/Button';
import { Card, CardContent, CardHeader, CardTitle } from '../../components/Card';
import { Label, Textarea } from '../../components/fields';
import { api } from '../../lib/api';
import type { SignatureTerms } from '../../lib/records';
import { toast } from '../../lib/toast';

export function SignatureTermsSection() {
  const id = useId();
  const [terms, setTerms] = useState<SignatureTerms | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [saved, setSaved] = useState(false);
  useEffect(() => {
    api.getSignatureTerms<SignatureTerms>().then(setTerms, (e) => setLoadError(String(e)));
  }, []);
  if (loadError)
    return (
      <Card>
        <CardHeader>
          <CardTitle>Signature terms</CardTitle>
        </CardHeader>
        <CardContent className="danger small">{loadError}</CardContent>
      </Card>
    );
  if (!terms) return null;

  const edit = (patch: Partial<SignatureTerms>) => {
    setTerms({ ...terms, ...patch });
    setSaved(false);
  };
  async function save() {
    if (!terms) return;
    setSaving(true);
    try {
      await api.saveSignatureTerms(terms);
      setSaved(true);
    } catch (e) {
      toast.error(String(e));
    } finally {
      setSaving(false);
    }
  }

  return (
    <Card>
      <CardHeader>
        <CardTitle>Signature terms</CardTitle>
      </CardHeader>
      <CardContent className="stack">
        <p className="muted small">
          Shown to the customer when they sign on a repair. Use <code>{'{shop}'}</code> for your business name.
        </p>
        <div className="field">
          <Label htmlFor={`${id}-intake`}>Drop-off (intake) terms</Label>
          <Textarea id={`${id}-intake`} rows={4} value={terms.intake} onChange={(e) => edit({ intake: e.target.value })} />
        </div>
        <div className="field">
          <Label htmlFor={`${id}-pickup`}>Collection (pickup) terms</Label>
          <Textarea id={`${id}-pickup`} rows={3} value={terms.pickup} onChange={(e) => edit({ pickup: e.target.value })} />
        </div>
        <div>
          <Button disabled={saving} onClick={() => void save()}>
            {saved ? (
              <>
                <Check size={16} aria-hidden /> Saved
              </>
            ) : (
              'Save terms'
            )}
          </Button>
        </div>
      </CardContent>
    </Card>
  );
}
