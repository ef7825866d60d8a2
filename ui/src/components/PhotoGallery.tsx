import { useCallback, useEffect, useRef, useState } from 'react';
import ImagePlus from 'lucide-react/icons/image-plus';
import Trash2 from 'lucide-react/icons/trash-2';
import X from 'lucide-react/icons/x';
import { createPortal } from 'react-dom';
import { useApp } from '../app/provider';
import { api } from '../lib/api';
import { fileToJpegDataUrl } from '../lib/image';
import { canDoAction } from '../lib/permissions';
import type { Attachment } from '../lib/records';
import { toast } from '../lib/toast';
import { Button } from './Button';

const errorText = (e: unknown): string => (e instanceof Error ? e.message : String(e));

export function PhotoGallery({ entityType, entityId }: { entityType: string; entityId: number }) {
  const { currentUser } = useApp();
  const [photos, setPhotos] = useState<Attachment[]>([]);
  const [busy, setBusy] = useState(false);
  const [viewing, setViewing] = useState<Attachment | null>(null);
  const picker = useRef<HTMLInputElement>(null);

  const load = useCallback(
    () => api.listAttachments<Attachment[]>(entityType, entityId).then(setPhotos, () => undefined),
    [entityType, entityId],
  );
  useEffect(() => {
    void load();
  }, [load]);

  async function addFiles(files: File[]) {
    if (files.length === 0) return;
    setBusy(true);
    try {
      for (const file of files) {
        const data = await fileToJpegDataUrl(file, 1600, 0.82);
        await api.addAttachment(entityType, entityId, data, null);
      }
    } catch (e) {
      toast.error(errorText(e));
    } finally {
      await load();
      setBusy(false);
    }
  }

  async function remove(photo: Attachment) {
    try {
      await api.deleteAttachment(photo.id);
      setViewing(null);
      await load();
    } catch (e) {
      toast.error(errorText(e));
    }
  }

  return (
    <div className="photo-grid">
      {photos.map((p) => (
        <button key={p.id} type="button" className="photo-tile" aria-label="View photo" onClick={() => setViewing(p)}>
          <img src={p.data} alt="" />
        </button>
      ))}
      <button type="button" className="photo-tile photo-add" disabled={busy} onClick={() => picker.current?.click()}>
        <ImagePlus size={20} aria-hidden />
        <span>{busy ? '…' : 'Add'}</span>
      </button>
      <input
        ref={picker}
        type="file"
        accept="image/*"
        multiple
        hidden
        aria-label="Add photos"
        onChange={(e) => {
          const files = [...(e.target.files ?? [])];
          e.target.value = '';
          void addFiles(files);
        }}
      />
      {viewing
        ? createPortal(
            <div className="photo-viewer" onClick={() => setViewing(null)}>
              <div className="photo-viewer-bar" onClick={(e) => e.stopPropagation()}>
                {canDoAction(currentUser, 'delete') ? (
                  <Button variant="secondary" size="sm" onClick={() => void remove(viewing)}>
                    <Trash2 size={16} className="danger" aria-hidden /> Delete
                  </Button>
                ) : null}
                <Button variant="secondary" size="sm" aria-label="Close" onClick={() => setViewing(null)}>
                  <X size={16} aria-hidden />
                </Button>
              </div>
              <img src={viewing.data} alt="Photo" onClick={(e) => e.stopPropagation()} />
            </div>,
            document.body,
          )
        : null}
    </div>
  );
}
