// The one place that touches the window shell's command channel.
declare global {
  interface Window {
    corvane?: { invoke: (command: string, args?: Record<string, unknown>) => Promise<unknown> };
  }
}

export function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const bridge = window.corvane;
  if (!bridge) return Promise.reject('The command channel is not available.');
  return bridge.invoke(command, args) as Promise<T>;
}
