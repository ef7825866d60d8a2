import { useEffect, useRef, useState } from 'react';
import Check from 'lucide-react/icons/check';
import CircleCheck from 'lucide-react/icons/circle-check';
import CircleX from 'lucide-react/icons/circle-x';
import Copy from 'lucide-react/icons/copy';
import ExternalLink from 'lucide-react/icons/external-link';
import LoaderCircle from 'lucide-react/icons/loader-circle';
import Mail from 'lucide-react/icons/mail';
import MessageSquare from 'lucide-react/icons/message-square';
import { useApp } from '../../app/provider';
import { api } from '../../lib/api';
import { formatMoney } from '../../lib/format';
import { openUrl } from '../../lib/shell';
import { toast } from '../../lib/toast';
import { Button } from '../Button';
import { Modal } from '../Modal';

type Stage = 'creating' | 'awaiting' | 'error' | 'paid' | 'canceled';

interface Checkout {
  session_id: string;
  url: string;
}

// A checkout still open at the service, by reference and amount. Opening the dialog again for the
// same charge watches that link instead of making a second one the customer could also pay.
const openCheckouts = new Map<string, Checkout>();
const checkoutKey = (reference: string, amount: number) => `${reference}|${Math.round(amount * 100)}`;

export const POLL_MS = 3000;
const PAID_CLOSE_MS = 900;

export interface CardPaymentModalProps {
  open: boolean;
  amount: number;
  description: string;
  reference: string;
  customerPhone?: string | null;
  customerEmail?: string | null;
  onClose: () => void;
  onPaid: () => Promise<void> | void;
}

export function CardPaymentModal({
  open,
  amount,
  description,
  reference,
  customerPhone,
  customerEmail,
  onClose,
  onPaid,
}: CardPaymentModalProps) {
  const { settings } = useApp();
  const [stage, setStage] = useState<Stage>('creating');
  const [url, setUrl] = useState('');
  const [error, setError] = useState('');
  const [copied, setCopied] = useState(false);
  const [sessionId, setSessionId] = useState<string | null>(null);
  const [channels, setChannels] = useState({ sms: false, email: false });
  const latest = useRef({ onPaid, onClose });
  latest.current = { onPaid, onClose };
  const key = checkoutKey(reference, amount);

  // Each opening: a fresh stage, the offered channels, then the checkout (reused while still open).
  useEffect(() => {
    if (!open) return;
    let live = true;
    setStage('creating');
    setUrl('');
    setError('');
    setCopied(false);
    setSessionId(null);
    api.notifyChannels<{ email_enabled: boolean; sms_enabled: boolean }>().then(
      (c) => live && setChannels({ sms: c.sms_enabled, email: c.email_enabled }),
      () => undefined,
    );
    const known = openCheckouts.get(key);
    const start = known
      ? Promise.resolve(known)
      : api.createCheckout<Checkout>(amount, settings.currency, description, reference);
    start.then(
      (checkout) => {
        openCheckouts.set(key, checkout);
        if (!live) return;
        setSessionId(checkout.session_id);
        setUrl(checkout.url);
        setStage('awaiting');
      },
      (e) => {
        if (!live) return;
        setError(String(e));
        setStage('error');
      },
    );
    return () => {
      live = false;
    };
    // A change of amount while open is a new charge only at the next opening.
  }, [open]);

  // Polling while the link waits for the customer.
  useEffect(() => {
    if (!open || stage !== 'awaiting' || !sessionId) return;
    let live = true;
    const timer = setInterval(() => {
      api.checkPayment<string>(sessionId).then(
        (state) => {
          if (!live) return;
          if (state === 'paid') {
            openCheckouts.delete(key);
            setStage('paid');
            // Runs even if the dialog is closed meanwhile: the payment has been taken.
            setTimeout(() => {
              void Promise.resolve(latest.current.onPaid()).finally(() => latest.current.onClose());
            }, PAID_CLOSE_MS);
          } else if (state === 'canceled') {
            openCheckouts.delete(key);
            setStage('canceled');
          }
        },
        () => undefined, // a dropped connection: the next poll tries again
      );
    }, POLL_MS);
    return () => {
      live = false;
      clearInterval(timer);
    };
  }, [open, stage, sessionId, key]);

  function close() {
    if (stage === 'awaiting')
      toast('The payment link is still open and unpaid. Charge the card again to keep watching the same link.');
    onClose();
  }

  async function sendLink(channel: 'sms' | 'email') {
    const recipient = channel === 'sms' ? customerPhone : customerEmail;
    if (!recipient) return;
    try {
      await api.sendPaymentLink(channel, recipient, url);
      toast.success(channel === 'sms' ? 'Payment link texted to the customer.' : 'Payment link emailed to the customer.');
    } catch (e) {
      toast.error(`${channel === 'sms' ? "Couldn't text link: " : "Couldn't email link: "}${String(e)}`);
    }
  }

  async function copy() {
    try {
      await navigator.clipboard.writeText(url);
      setCopied(true);
      setTimeout(() => setCopied(false), 1500);
    } catch {
      // No clipboard here: the link can still be opened or sent.
    }
  }

  return (
    <Modal open={open} onClose={close} title="Card payment">
      <div className="amount-row">
        <span className="muted">Amount</span>
        <span className="amount-big">{formatMoney(amount, settings.currency_symbol)}</span>
      </div>
      {stage === 'creating' ? (
        <div className="stage-box">
          <LoaderCircle size={18} className="spin" aria-hidden /> Creating secure payment…
        </div>
      ) : stage === 'error' ? (
        <div className="stack">
          <p className="danger-text">{error}</p>
          <div className="dialog-actions">
            <Button onClick={close}>Close</Button>
          </div>
        </div>
      ) : stage === 'awaiting' ? (
        <div className="stack">
          <p className="muted">
            Send this secure Stripe link to the customer to pay by card. This window updates automatically once they&apos;ve
            paid.
          </p>
          <div className="button-row">
            <Button variant="secondary" onClick={() => void openUrl(url)}>
              <ExternalLink size={16} aria-hidden /> Open payment page
            </Button>
            <Button variant="secondary" onClick={() => void copy()}>
              {copied ? <Check size={16} aria-hidden /> : <Copy size={16} aria-hidden />} {copied ? 'Copied' : 'Copy link'}
            </Button>
            {channels.sms && customerPhone ? (
              <Button variant="secondary" onClick={() => void sendLink('sms')}>
                <MessageSquare size={16} aria-hidden /> Text link
              </Button>
            ) : null}
            {channels.email && customerEmail ? (
              <Button variant="secondary" onClick={() => void sendLink('email')}>
                <Mail size={16} aria-hidden /> Email link
              </Button>
            ) : null}
          </div>
          <div className="stage-box">
            <LoaderCircle size={18} className="spin" aria-hidden /> Waiting for payment…
          </div>
        </div>
      ) : stage === 'paid' ? (
        <div className="stage-centre success-text">
          <CircleCheck size={48} aria-hidden />
          <span className="strong">Payment received</span>
        </div>
      ) : (
        <div className="stack">
          <div className="stage-centre danger-text">
            <CircleX size={36} aria-hidden />
            <span>Payment was canceled or expired.</span>
          </div>
          <div className="dialog-actions">
            <Button variant="secondary" onClick={close}>
              Close
            </Button>
          </div>
        </div>
      )}
    </Modal>
  );
}
