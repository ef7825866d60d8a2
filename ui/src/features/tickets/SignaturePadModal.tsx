import { useEffect, useRef, useState } from 'react';
import Eraser from 'lucide-react/icons/eraser';
import { Button } from '../../components/Button';
import { Input, Label } from '../../components/fields';
import { Modal } from '../../components/Modal';
import { api } from '../../lib/api';
import { toast } from '../../lib/toast';

const PEN = '#111827';

/** Sizes the canvas to its box at the screen's density, white, with the pen set; keeps a drawing when asked. */
function setUpCanvas(canvas: HTMLCanvasElement, keep: boolean): void {
  const { width, height } = canvas.getBoundingClientRect();
  if (width === 0 || height === 0) return;
  const r = window.devicePixelRatio || 1;
  const w = Math.round(width * r);
  const h = Math.round(height * r);
  if (keep && canvas.width === w && canvas.height === h) return;
  const snapshot = keep ? canvas.toDataURL('image/png') : null;
  canvas.width = w;
  canvas.height = h;
  const ctx = canvas.getContext('2d');
  if (!ctx) return;
  ctx.setTransform(r, 0, 0, r, 0, 0);
  ctx.fillStyle = '#ffffff';
  ctx.fillRect(0, 0, width, height);
  ctx.lineWidth = 2.2;
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  ctx.strokeStyle = PEN;
  if (snapshot) {
    const img = new Image();
    img.onload = () => ctx.drawImage(img, 0, 0, width, height);
    img.src = snapshot;
  }
}

export function SignaturePadModal({
  open,
  ticketId,
  kind,
  defaultName,
  terms,
  onClose,
  onSaved,
}: {
  open: boolean;
  ticketId: number;
  kind: 'intake' | 'pickup';
  defaultName: string;
  terms: string;
  onClose: () => void;
  onSaved: () => void;
}) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const last = useRef<{ x: number; y: number } | null>(null);
  const [name, setName] = useState(defaultName);
  const [drawn, setDrawn] = useState(false);
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    if (!open) return;
    setName(defaultName);
    const frame = requestAnimationFrame(() => {
      if (canvas.current) setUpCanvas(canvas.current, false);
      setDrawn(false);
    });
    const el = canvas.current;
    const observer = el ? new ResizeObserver(() => setUpCanvas(el, true)) : null;
    if (el) observer?.observe(el);
    return () => {
      cancelAnimationFrame(frame);
      observer?.disconnect();
    };
  }, [open, defaultName]);

  const at = (e: React.PointerEvent<HTMLCanvasElement>) => {
    const box = e.currentTarget.getBoundingClientRect();
    return { x: e.clientX - box.left, y: e.clientY - box.top };
  };

  function clear() {
    if (canvas.current) setUpCanvas(canvas.current, false);
    setDrawn(false);
  }

  async function save() {
    if (!drawn || !canvas.current) return;
    const signer = name.trim();
    if (!signer) {
      toast.error("Please enter the signer's name.");
      return;
    }
    setSaving(true);
    try {
      await api.addSignature(ticketId, kind, signer, terms, canvas.current.toDataURL('image/png'));
      onSaved();
      onClose();
    } catch (e) {
      toast.error(`Couldn't save signature: ${String(e)}`);
    } finally {
      setSaving(false);
    }
  }

  return (
    <Modal open={open} onClose={onClose} title={kind === 'intake' ? 'Drop-off signature' : 'Collection signature'} className="modal-medium">
      <div className="stack">
        <div className="terms-box muted small pre-line">{terms}</div>
        <div className="field">
          <Label htmlFor="signer-name">Signer's name</Label>
          <Input id="signer-name" placeholder="Full name" value={name} onChange={(e) => setName(e.target.value)} />
        </div>
        <div className="button-row spread">
          <span className="label">Sign below</span>
          <Button variant="ghost" size="sm" onClick={clear}>
            <Eraser size={14} aria-hidden /> Clear
          </Button>
        </div>
        <canvas
          ref={canvas}
          className="signature-canvas"
          aria-label="Signature pad"
          onPointerDown={(e) => {
            e.preventDefault();
            try {
              e.currentTarget.setPointerCapture(e.pointerId);
            } catch {
              // A pointer the web view no longer tracks: the stroke still draws while it stays over the pad.
            }
            last.current = at(e);
            setDrawn(true);
          }}
          onPointerMove={(e) => {
            const from = last.current;
            const ctx = e.currentTarget.getContext('2d');
            if (!from || !ctx) return;
            const to = at(e);
            ctx.beginPath();
            ctx.moveTo(from.x, from.y);
            ctx.lineTo(to.x, to.y);
            ctx.stroke();
            last.current = to;
          }}
          onPointerUp={() => (last.current = null)}
          onPointerLeave={() => (last.current = null)}
        />
      </div>
      <div className="dialog-actions">
        <Button variant="secondary" onClick={onClose}>
          Cancel
        </Button>
        <Button disabled={!drawn || saving} onClick={() => void save()}>
          Save signature
        </Button>
      </div>
    </Modal>
  );
}
