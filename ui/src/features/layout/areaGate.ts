import { areaForPath, canUseArea } from '../../lib/permissions';
import type { Employee } from '../../lib/types';

/** Whether the layout shows the page at this path to the employee, or the no-access notice. */
export function pathAllowed(path: string, employee: Employee | null): boolean {
  if (path.startsWith('/logging') && employee?.role !== 'owner') return false;
  return canUseArea(employee, areaForPath(path));
}
