import Minus from 'lucide-react/icons/minus';
import Monitor from 'lucide-react/icons/monitor';
import Moon from 'lucide-react/icons/moon';
import Plus from 'lucide-react/icons/plus';
import Sun from 'lucide-react/icons/sun';
import { Button } from '../../components/Button';
import { Card, CardContent, CardHeader, CardTitle } from '../../components/Card';
import { useTheme } from '../../hooks/useTheme';
import { SCALE_MAX, SCALE_MIN, type Theme } from '../../lib/theme';
import { cx } from '../../lib/cx';

const THEMES: ReadonlyArray<readonly [Theme, string, typeof Sun]> = [
  ['light', 'Light', Sun],
  ['dark', 'Dark', Moon],
  ['system', 'System', Monitor],
];

export function AppearanceSection() {
  const { theme, scale, setTheme, setScale } = useTheme();
  return (
    <Card>
      <CardHeader>
        <CardTitle>Appearance</CardTitle>
      </CardHeader>
      <CardContent className="stack">
        <div className="field">
          <span className="label">Theme</span>
          <div className="button-row">
            {THEMES.map(([value, label, Icon]) => (
              <button
                key={value}
                type="button"
                aria-pressed={theme === value}
                className={cx('choice', 'theme-choice', theme === value && 'is-selected')}
                onClick={() => setTheme(value)}
              >
                <Icon size={18} aria-hidden /> {label}
              </button>
            ))}
          </div>
        </div>
        <div className="field">
          <span className="label">Display size</span>
          <div className="button-row">
            <Button variant="secondary" size="sm" aria-label="Smaller" disabled={scale <= SCALE_MIN} onClick={() => setScale(scale - 10)}>
              <Minus size={16} aria-hidden />
            </Button>
            <span className="scale-value">{scale}%</span>
            <Button variant="secondary" size="sm" aria-label="Larger" disabled={scale >= SCALE_MAX} onClick={() => setScale(scale + 10)}>
              <Plus size={16} aria-hidden />
            </Button>
            <Button variant="ghost" size="sm" disabled={scale === 100} onClick={() => setScale(100)}>
              Reset
            </Button>
          </div>
          <p className="muted small">Make everything bigger or smaller — handy on small till screens or large monitors.</p>
        </div>
      </CardContent>
    </Card>
  );
}
