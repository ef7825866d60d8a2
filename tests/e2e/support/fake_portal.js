// A stand-in for the desktop's settings portal on the test's private session bus: answers the
// appearance color-scheme setting and announces changes to it.
import dbus from 'dbus-next';

const { Interface } = dbus.interface;
const NAMESPACE = 'org.freedesktop.appearance';
const KEY = 'color-scheme';

class Settings extends Interface {
  constructor(scheme) {
    super('org.freedesktop.portal.Settings');
    this.scheme = scheme;
  }
  lookup(ns, key) {
    if (ns !== NAMESPACE || key !== KEY) {
      throw new dbus.DBusError('org.freedesktop.portal.Error.NotFound', 'Requested setting not found');
    }
    return new dbus.Variant('u', this.scheme);
  }
  ReadOne(ns, key) {
    return this.lookup(ns, key);
  }
  Read(ns, key) {
    return new dbus.Variant('v', this.lookup(ns, key));
  }
  SettingChanged(ns, key, value) {
    return [ns, key, value];
  }
}
Settings.configureMembers({
  methods: {
    ReadOne: { inSignature: 'ss', outSignature: 'v' },
    Read: { inSignature: 'ss', outSignature: 'v' },
  },
  signals: { SettingChanged: { signature: 'ssv' } },
});

// scheme: 0 no preference, 1 dark, 2 light.
export async function startFakePortal(scheme) {
  const bus = dbus.sessionBus();
  const settings = new Settings(scheme);
  bus.export('/org/freedesktop/portal/desktop', settings);
  await bus.requestName('org.freedesktop.portal.Desktop', dbus.NameFlag.DO_NOT_QUEUE);
  return {
    set(next) {
      settings.scheme = next;
      settings.SettingChanged(NAMESPACE, KEY, new dbus.Variant('u', next));
    },
    async stop() {
      await bus.releaseName('org.freedesktop.portal.Desktop');
      bus.disconnect();
    },
  };
}
