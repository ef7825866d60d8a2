import { isRouteErrorResponse, useRouteError } from 'react-router-dom';

export function RouteError() {
  const error = useRouteError();
  const text = isRouteErrorResponse(error)
    ? `${error.status} ${error.statusText}`
    : error instanceof Error
      ? error.message
      : String(error);
  return (
    <div className="center" role="alert">
      <h2 className="danger">Something went wrong</h2>
      <p className="muted">{text}</p>
    </div>
  );
}
