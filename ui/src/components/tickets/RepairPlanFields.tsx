import type { Employee } from '../../lib/types';
import { ChoiceOptions } from '../ChoiceOptions';
import { Input, Label, Select } from '../fields';

export const PRIORITIES: ReadonlyArray<readonly [string, string]> = [
  ['low', 'Low'],
  ['normal', 'Normal'],
  ['high', 'High'],
  ['urgent', 'Urgent'],
];

export interface RepairPlan {
  priority: string;
  technicianId: number | null;
  promised: string;
}

/** Priority, technician and promised date of a repair, in one row. */
export function RepairPlanFields({
  idPrefix,
  assignLabel,
  plan,
  staff,
  onChange,
}: {
  idPrefix: string;
  assignLabel: string;
  plan: RepairPlan;
  staff: readonly Employee[];
  onChange: (patch: Partial<RepairPlan>) => void;
}) {
  return (
    <div className="grid-3">
      <div className="field">
        <Label htmlFor={`${idPrefix}-priority`}>Priority</Label>
        <Select id={`${idPrefix}-priority`} value={plan.priority} onChange={(e) => onChange({ priority: e.target.value })}>
          <ChoiceOptions choices={PRIORITIES} />
        </Select>
      </div>
      <div className="field">
        <Label htmlFor={`${idPrefix}-tech`}>{assignLabel}</Label>
        <Select
          id={`${idPrefix}-tech`}
          value={plan.technicianId ?? ''}
          onChange={(e) => onChange({ technicianId: e.target.value ? Number(e.target.value) : null })}
        >
          <ChoiceOptions choices={[['', '— Unassigned —'], ...staff.map((s): [number, string] => [s.id, s.name])]} />
        </Select>
      </div>
      <div className="field">
        <Label htmlFor={`${idPrefix}-promised`}>Promised date</Label>
        <Input id={`${idPrefix}-promised`} type="date" value={plan.promised} onChange={(e) => onChange({ promised: e.target.value })} />
      </div>
    </div>
  );
}
