import { NavLink } from 'react-router-dom';
import { useApp } from '../../app/provider';
import { AppMark } from '../../components/AppMark';
import { cx } from '../../lib/cx';
import { visibleNavItems } from './navigation';

export function Sidebar() {
  const { settings, currentUser } = useApp();
  return (
    <aside className="sidebar">
      <div className="sidebar-head">
        {settings.logo ? <img className="sidebar-logo" src={settings.logo} alt="" /> : <AppMark className="size-9" />}
        <span className="sidebar-shop" title={settings.shop_name || 'Corvane'}>
          {settings.shop_name || 'Corvane'}
        </span>
      </div>
      <nav className="sidebar-nav" aria-label="Main">
        {visibleNavItems(currentUser).map(({ to, label, icon: Icon }) => (
          <NavLink key={to} to={to} end={to === '/'} className={({ isActive }) => cx('nav-item', isActive && 'is-active')}>
            <Icon size={18} aria-hidden />
            <span>{label}</span>
          </NavLink>
        ))}
      </nav>
    </aside>
  );
}
