import { Suspense } from 'react';
import { Outlet, useLocation } from 'react-router-dom';
import LogOut from 'lucide-react/icons/log-out';
import Moon from 'lucide-react/icons/moon';
import Sun from 'lucide-react/icons/sun';
import { useApp } from '../../app/provider';
import { Avatar } from '../../components/Avatar';
import { Button } from '../../components/Button';
import { useTheme } from '../../hooks/useTheme';
import { UpdateBanner } from '../updates/UpdateBanner';
import { GlobalSearch } from './GlobalSearch';
import { NoAccess } from './NoAccess';
import { Sidebar } from './Sidebar';
import { pathAllowed } from './areaGate';

export function AppLayout() {
  const { currentUser, signOut } = useApp();
  const { resolvedDark, toggleTheme } = useTheme();
  const { pathname } = useLocation();

  return (
    <div className="app-layout">
      <Sidebar />
      <div className="app-column">
        <UpdateBanner />
        <header className="top-bar">
          <GlobalSearch />
          <div className="top-bar-end">
            <Button variant="ghost" size="sm" aria-label="Toggle theme" onClick={toggleTheme}>
              {resolvedDark ? <Sun size={18} aria-hidden /> : <Moon size={18} aria-hidden />}
            </Button>
            {currentUser ? (
              // The name is cut, or left out in a narrow window: hovering the group shows it whole.
              <div className="top-bar-user" title={currentUser.name}>
                <Avatar name={currentUser.name} avatar={currentUser.avatar} className="size-8" />
                <span className="top-bar-name">{currentUser.name}</span>
                <Button variant="ghost" size="sm" aria-label="Sign out" onClick={signOut}>
                  <LogOut size={18} aria-hidden />
                </Button>
              </div>
            ) : null}
          </div>
        </header>
        <main className="app-main">
          {pathAllowed(pathname, currentUser) ? (
            <Suspense fallback={<div className="center muted">Loading…</div>}>
              <Outlet />
            </Suspense>
          ) : (
            <NoAccess />
          )}
        </main>
      </div>
    </div>
  );
}
