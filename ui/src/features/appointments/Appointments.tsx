import { useCallback, useEffect, useMemo, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import ChevronLeft from 'lucide-react/icons/chevron-left';
import ChevronRight from 'lucide-react/icons/chevron-right';
import Plus from 'lucide-react/icons/plus';
import { Button } from '../../components/Button';
import { PageHeader } from '../../components/PageHeader';
import { api } from '../../lib/api';
import { WEEKDAYS } from '../../lib/dates';
import { cx } from '../../lib/cx';
import { toast } from '../../lib/toast';
import { AppointmentModal, type AppointmentTarget } from './AppointmentModal';
import {
  addDays,
  blockBox,
  droppedTimes,
  durationOf,
  dropStart,
  localDate,
  movedInput,
  parseSlot,
  timeLabel,
  visibleSpan,
  weekRangeText,
  weekStart,
  weekYearsAway,
  type Appointment,
} from './slots';
import './appointments.css';

// A press on a block becomes a drag once the pointer has moved this far; less is a click.
const DRAG_THRESHOLD_PX = 4;
// A block lower than this shows its title and time on one line.
const TWO_LINE_PX = 34;

interface Drag {
  id: number;
  pointerId: number;
  x: number;
  y: number;
  moving: boolean;
  /** The day column under the pointer and the start minute a drop there would take. */
  over: { day: number; start: number } | null;
}

// The display size setting zooms the whole page. This web view then reports element boxes in
// the page's own pixels but pointer positions in the window's, so a pointer position is divided
// by the zoom before it is compared with a box.
function pageZoom(): number {
  const zoom = Number.parseFloat(getComputedStyle(document.documentElement).zoom);
  return Number.isFinite(zoom) && zoom > 0 ? zoom : 1;
}

/** The pointer's distance below the element's top edge, in the page's own pixels (= minutes). */
function offsetBelowTop(el: HTMLElement, clientY: number): number {
  return clientY / pageZoom() - el.getBoundingClientRect().top;
}

export function Appointments() {
  const [today] = useState(() => new Date());
  const todayText = localDate(today);
  const [monday, setMonday] = useState(() => weekStart(today));
  const [list, setList] = useState<Appointment[]>([]);
  const [dialog, setDialog] = useState<AppointmentTarget | null>(null);
  const [drag, setDrag] = useState<Drag | null>(null);
  const columns = useRef<Array<HTMLDivElement | null>>([]);
  const justDragged = useRef(false);
  const latestRead = useRef(0);

  const days = useMemo(() => Array.from({ length: 7 }, (_, i) => addDays(monday, i)), [monday]);
  const dayTexts = useMemo(() => days.map(localDate), [days]);

  const reload = useCallback(() => {
    const read = ++latestRead.current;
    const from = `${localDate(monday)} 00:00`;
    const to = `${localDate(addDays(monday, 7))} 00:00`;
    api.listAppointments<Appointment[]>(from, to).then(
      (found) => read === latestRead.current && setList(found),
      () => undefined, // the grid stays as it was
    );
  }, [monday]);
  useEffect(reload, [reload]);

  const { first, last } = visibleSpan(list);
  const hours = useMemo(() => {
    const out: number[] = [];
    for (let m = first; m < last; m += 60) out.push(m);
    return out;
  }, [first, last]);

  const newBooking = () => {
    const date = dayTexts.includes(todayText) ? todayText : dayTexts[0];
    setDialog({ date, minute: 540 });
  };

  const dragged = drag ? list.find((a) => a.id === drag.id) ?? null : null;

  function dayUnder(clientX: number): number {
    const x = clientX / pageZoom();
    return columns.current.findIndex((col) => {
      if (!col) return false;
      const r = col.getBoundingClientRect();
      return x >= r.left && x < r.right;
    });
  }

  function onBlockDown(e: ReactPointerEvent<HTMLButtonElement>, a: Appointment) {
    if (e.button !== 0) return;
    e.currentTarget.setPointerCapture?.(e.pointerId);
    setDrag({ id: a.id, pointerId: e.pointerId, x: e.clientX, y: e.clientY, moving: false, over: null });
  }

  function onBlockMove(e: ReactPointerEvent<HTMLButtonElement>, a: Appointment) {
    if (!drag || drag.pointerId !== e.pointerId) return;
    const moving = drag.moving || Math.hypot(e.clientX - drag.x, e.clientY - drag.y) >= DRAG_THRESHOLD_PX;
    if (!moving) return;
    const day = dayUnder(e.clientX);
    const col = day >= 0 ? columns.current[day] : null;
    const over = col
      ? { day, start: dropStart(offsetBelowTop(col, e.clientY), first, Math.max(durationOf(a), 15)) }
      : null;
    setDrag({ ...drag, moving: true, over });
  }

  async function onBlockUp(e: ReactPointerEvent<HTMLButtonElement>, a: Appointment) {
    if (!drag || drag.pointerId !== e.pointerId) return;
    setDrag(null);
    if (!drag.moving) return; // a click: the dialog opens from the click handler
    // The click that ends this press must not open the dialog; a later one may.
    justDragged.current = true;
    setTimeout(() => {
      justDragged.current = false;
    }, 0);
    const day = dayUnder(e.clientX);
    const col = day >= 0 ? columns.current[day] : null;
    if (!col) return;
    const times = droppedTimes(a, dayTexts[day], offsetBelowTop(col, e.clientY), first);
    if (!times) return;
    try {
      await api.updateAppointment(a.id, movedInput(a, times));
    } catch (err) {
      toast.error(String(err));
    }
    reload();
  }

  return (
    <div className="page appointments-page">
      <PageHeader
        title="Appointments"
        action={
          <Button onClick={newBooking}>
            <Plus size={18} aria-hidden /> New booking
          </Button>
        }
      />
      <div className="week-nav">
        <div className="button-row">
          <Button variant="secondary" size="sm" aria-label="Previous week" onClick={() => setMonday((m) => addDays(m, -7))}>
            <ChevronLeft size={18} aria-hidden />
          </Button>
          <Button variant="secondary" size="sm" onClick={() => setMonday(weekStart(today))}>
            Today
          </Button>
          <Button variant="secondary" size="sm" aria-label="Next week" onClick={() => setMonday((m) => addDays(m, 7))}>
            <ChevronRight size={18} aria-hidden />
          </Button>
          <span className="week-range">{weekRangeText(monday)}</span>
        </div>
        <div className="button-row">
          <Button variant="ghost" size="sm" aria-label="Previous year" onClick={() => setMonday((m) => weekYearsAway(m, -1))}>
            <ChevronLeft size={16} aria-hidden />
          </Button>
          <span className="week-year">{monday.getFullYear()}</span>
          <Button variant="ghost" size="sm" aria-label="Next year" onClick={() => setMonday((m) => weekYearsAway(m, 1))}>
            <ChevronRight size={16} aria-hidden />
          </Button>
        </div>
      </div>
      <div className="card week-scroll">
        <div className={cx('week-grid', drag?.moving && 'is-dragging')}>
          <div className="week-head">
            <div className="week-corner" />
            {days.map((d, i) => (
              <div key={dayTexts[i]} className={cx('week-day-head', dayTexts[i] === todayText && 'is-today')}>
                <span className="week-day-name">{WEEKDAYS[i]}</span>
                <span className="week-day-number">{d.getDate()}</span>
              </div>
            ))}
          </div>
          <div className="week-body" style={{ height: last - first }}>
            <div className="week-hours">
              {hours.map((m) => (
                <div key={m} className="week-hour-label" style={{ top: m - first }}>
                  {timeLabel(m)}
                </div>
              ))}
            </div>
            {dayTexts.map((date, i) => (
              <div
                key={date}
                ref={(el) => {
                  columns.current[i] = el;
                }}
                className={cx('week-day', date === todayText && 'is-today')}
              >
                {hours.map((m) => (
                  <button
                    key={m}
                    type="button"
                    className="week-slot"
                    style={{ top: m - first }}
                    aria-label={`Book ${date} ${timeLabel(m)}`}
                    onClick={() => setDialog({ date, minute: m })}
                  />
                ))}
                {list
                  .filter((a) => parseSlot(a.start_at).date === date)
                  .map((a) => {
                    const box = blockBox(a, first, last);
                    return (
                      <button
                        key={a.id}
                        type="button"
                        className={cx(
                          'appt-block',
                          `appt-${a.status}`,
                          box.height < TWO_LINE_PX && 'is-short',
                          drag?.moving && drag.id === a.id && 'is-dragged',
                        )}
                        style={{ top: box.top, height: box.height }}
                        onPointerDown={(e) => onBlockDown(e, a)}
                        onPointerMove={(e) => onBlockMove(e, a)}
                        onPointerUp={(e) => void onBlockUp(e, a)}
                        onPointerCancel={() => setDrag(null)}
                        onClick={() => {
                          if (justDragged.current) {
                            justDragged.current = false;
                            return;
                          }
                          setDialog({ appointment: a });
                        }}
                      >
                        <span className="appt-title">{a.title}</span>
                        <span className="appt-meta">
                          {timeLabel(parseSlot(a.start_at).minutes)}
                          {a.customer_name ? ` · ${a.customer_name}` : ''}
                        </span>
                      </button>
                    );
                  })}
                {drag?.moving && drag.over?.day === i && dragged ? (
                  <div
                    className="appt-drop-ghost"
                    aria-hidden
                    style={{
                      top: Math.max(drag.over.start - first, 0),
                      height: Math.max(Math.min(drag.over.start + Math.max(durationOf(dragged), 15), last) - drag.over.start, 18),
                    }}
                  >
                    {timeLabel(drag.over.start)}
                  </div>
                ) : null}
              </div>
            ))}
          </div>
        </div>
      </div>
      {dialog ? (
        <AppointmentModal
          key={'appointment' in dialog ? `a${dialog.appointment.id}` : `n${dialog.date}${dialog.minute}`}
          target={dialog}
          onClose={() => setDialog(null)}
          onChanged={reload}
        />
      ) : null}
    </div>
  );
}
