import { Avatar } from './Avatar';

/** A staff member's round picture, or the first letter of the name; `size` in pixels. */
export function EmployeeAvatar({ name, avatar, size = 40 }: { name: string; avatar?: string | null; size?: number }) {
  return (
    <Avatar
      name={name}
      avatar={avatar}
      className="employee-avatar"
      style={{ width: size, height: size, fontSize: Math.round(size * 0.42) }}
    />
  );
}
