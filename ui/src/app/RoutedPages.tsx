import { createHashRouter, RouterProvider } from 'react-router-dom';
import { routes } from './routes';

// One router per page load, made when first needed: the location lives in the URL fragment, so
// signing out and in again returns to the page that was open.
let router: ReturnType<typeof createHashRouter> | null = null;

export default function RoutedPages() {
  router ??= createHashRouter(routes);
  return <RouterProvider router={router} />;
}
