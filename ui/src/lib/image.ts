// Photos, the logo and avatars are stored as JPEG data URLs, shrunk in the page first so the
// database never holds a full-size camera picture.

function readAsDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(file);
  });
}

function loadImage(src: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error('could not load image'));
    img.src = src;
  });
}

/** Target size for a picture whose longer side may be at most `longest` pixels; never enlarged. */
export function scaledSize(width: number, height: number, longest: number): { width: number; height: number } {
  const s = Math.min(1, longest / Math.max(width, height));
  return { width: Math.round(width * s), height: Math.round(height * s) };
}

export async function fileToJpegDataUrl(file: Blob, longest = 1600, quality = 0.82): Promise<string> {
  const img = await loadImage(await readAsDataUrl(file));
  const size = scaledSize(img.naturalWidth || img.width, img.naturalHeight || img.height, longest);
  const canvas = document.createElement('canvas');
  canvas.width = size.width;
  canvas.height = size.height;
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error('no canvas context');
  ctx.drawImage(img, 0, 0, size.width, size.height);
  return canvas.toDataURL('image/jpeg', quality);
}
