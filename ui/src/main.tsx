import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
// Applies the stored theme and scale before the first render.
import './lib/theme';
import { App } from './app/App';
import { reportStartup } from './app/startupReport';
import './styles/tokens.css';
import './styles/base.css';
import './styles/controls.css';
import './styles/layout.css';
import './styles/screens.css';
import './styles/pages.css';
import './styles/sales.css';

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
void reportStartup();
