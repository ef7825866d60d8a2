import { useRef, useState } from 'react';
import { useApp } from '../../app/provider';
import { AppMark } from '../../components/AppMark';
import { Button } from '../../components/Button';
import { api } from '../../lib/api';
import { cx } from '../../lib/cx';
import { toast } from '../../lib/toast';
import type { ShopSettings } from '../../lib/types';
import { finishSetup, type FinishProgress } from './finishSetup';
import { OwnerStep, ShopStep, TradeStep } from './steps';

const STEP_NAMES = ['Your shop', 'Your trade', 'First user'] as const;

export function SetupWizard() {
  const { settings, refresh, signIn } = useApp();
  // A working copy: nothing is stored until Finish.
  const [draft, setDraft] = useState<ShopSettings>(() => ({ ...settings }));
  const [ownerName, setOwnerName] = useState('');
  const [step, setStep] = useState(0);
  const [finishing, setFinishing] = useState(false);
  const progress = useRef<FinishProgress>({ ownerId: null });

  const last = step === STEP_NAMES.length - 1;
  const canContinue = step === 0 ? draft.shop_name.trim() !== '' : draft.trade_preset !== '';
  const canFinish = ownerName.trim() !== '' && !finishing;

  const finish = async () => {
    if (!canFinish) return;
    setFinishing(true);
    try {
      await finishSetup({ api, refresh, signIn }, draft, ownerName, progress.current);
    } catch (e) {
      toast.error(`Couldn't finish setup: ${String(e)}`);
    } finally {
      setFinishing(false);
    }
  };

  return (
    <div className="screen">
      <div className="card wizard-card">
        <div className="wizard-head">
          <AppMark className="size-11" />
          <div>
            <h1 className="wizard-title">Welcome — let’s set up</h1>
            <p className="muted">
              Step {step + 1} of {STEP_NAMES.length}: {STEP_NAMES[step]}
            </p>
          </div>
        </div>
        <div className="wizard-bars" aria-hidden="true">
          {STEP_NAMES.map((name, i) => (
            <span key={name} className={cx('wizard-bar', i <= step && 'is-done')} />
          ))}
        </div>

        <form
          onSubmit={(e) => {
            e.preventDefault();
            if (last) void finish();
            else if (canContinue) setStep(step + 1);
          }}
        >
          {step === 0 ? <ShopStep draft={draft} setDraft={setDraft} /> : null}
          {step === 1 ? <TradeStep draft={draft} setDraft={setDraft} /> : null}
          {step === 2 ? <OwnerStep name={ownerName} setName={setOwnerName} /> : null}

          <div className="wizard-actions">
            <Button variant="secondary" disabled={step === 0 || finishing} onClick={() => setStep(step - 1)}>
              Back
            </Button>
            {last ? (
              <Button type="submit" disabled={!canFinish}>
                {finishing ? 'Setting up…' : 'Finish setup'}
              </Button>
            ) : (
              <Button type="submit" disabled={!canContinue}>
                Continue
              </Button>
            )}
          </div>
        </form>
      </div>
    </div>
  );
}
