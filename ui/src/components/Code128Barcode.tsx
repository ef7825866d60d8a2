import { barRuns, code128Modules } from '../lib/code128';

export interface Code128BarcodeProps {
  value?: string;
  height?: number;
  moduleWidth?: number;
  quiet?: number;
  className?: string;
}

export function Code128Barcode({ value = '', height = 44, moduleWidth = 1.6, quiet = 10, className }: Code128BarcodeProps) {
  const modules = code128Modules(value);
  const total = modules.length + 2 * quiet;
  return (
    <svg
      className={className ? `barcode ${className}` : 'barcode'}
      width={moduleWidth * total}
      height={height}
      viewBox={`0 0 ${total} ${height}`}
      preserveAspectRatio="none"
      shapeRendering="crispEdges"
      role="img"
      aria-label={value}
    >
      <rect x={0} y={0} width={total} height={height} fill="#ffffff" />
      {barRuns(modules).map(([x, w]) => (
        <rect key={x} x={quiet + x} y={0} width={w} height={height} fill="#000000" />
      ))}
    </svg>
  );
}
