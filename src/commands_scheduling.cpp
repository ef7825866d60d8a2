// The commands of appointments and service reminders.
#include "commands.hpp"
#include "reminders.hpp"
#include "scheduling.hpp"

namespace corvane {
namespace commands {
namespace {

// Every appointment command checks this area. Turning an appointment into a ticket also needs
// "repairs".
constexpr const char* kAppointments = "appointments";
// Reminders are kept with the customer records; they have no area of their own.
constexpr const char* kCustomers = "customers";

}  // namespace

// ---- appointments -----------------------------------------------------------------------

Result<std::vector<Appointment>> list_appointments(AppState& s, std::string from, std::string to) {
  TRY(s.session.require_area(kAppointments));
  // The from and to strings are passed to scheduling::list exactly as sent.
  return scheduling::list(s.database(), from, to);
}

Result<std::optional<Appointment>> get_appointment(AppState& s, int64_t id) {
  TRY(s.session.require_area(kAppointments));
  return scheduling::get(s.database(), id);
}

Result<std::vector<Appointment>> appointment_conflicts(AppState& s, int64_t employee_id,
                                                       std::string start_at, std::string end_at,
                                                       std::optional<int64_t> exclude_id) {
  TRY(s.session.require_area(kAppointments));
  // The optional exclude_id is passed on unchanged, together with the employee and both times.
  return scheduling::conflicts(s.database(), employee_id, start_at, end_at, exclude_id);
}

Result<int64_t> create_appointment(AppState& s, NewAppointment input) {
  TRY(s.session.require_area(kAppointments));
  // Creating and updating share one area check, and neither is audited here.
  return scheduling::create(s.database(), input);
}

Result<void> update_appointment(AppState& s, int64_t id, NewAppointment input) {
  TRY(s.session.require_area(kAppointments));
  return scheduling::update(s.database(), id, input);
}

Result<void> set_appointment_status(AppState& s, int64_t id, std::string status) {
  TRY(s.session.require_area(kAppointments));
  // The status is a free string, passed on unchecked here.
  return scheduling::set_status(s.database(), id, status);
}

Result<void> delete_appointment(AppState& s, int64_t id) {
  TRY(s.session.require_area(kAppointments));
  // Deleting needs the "delete" action in addition to the area, checked after it.
  TRY(s.session.require_action("delete"));
  return scheduling::remove(s.database(), id);
}

Result<int64_t> appointment_to_ticket(AppState& s, int64_t appointment_id,
                                      std::optional<int64_t> created_by) {
  // Both areas are required, and the appointments area is checked first.
  TRY(s.session.require_area(kAppointments));
  // It makes a repair ticket, so it needs the right to make one.
  TRY(s.session.require_area("repairs"));
  // The signed-in employee creates it; the id the page sends counts only without a session.
  std::optional<int64_t> creator = s.session.current_id();
  // For example, with employee 7 signed in and the page sending 3, the creator is 7. With no
  // session and 3 sent, it is 3. With neither, it stays empty.
  if (!creator) creator = created_by;
  return scheduling::to_ticket(s.database(), appointment_id, creator);
}

// ---- service reminders ------------------------------------------------------------------

Result<std::vector<Reminder>> list_open_reminders(AppState& s) {
  // Every reminder command, reads included, checks the customers area.
  TRY(s.session.require_area(kCustomers));
  return reminders::list_open(s.database());
}

Result<std::vector<Reminder>> list_customer_reminders(AppState& s, int64_t customer_id) {
  TRY(s.session.require_area(kCustomers));
  return reminders::list_for_customer(s.database(), customer_id);
}

Result<int64_t> create_reminder(AppState& s, NewReminder input) {
  TRY(s.session.require_area(kCustomers));
  // Creating and updating reminders share one check and leave no audit record.
  return reminders::create(s.database(), input);
}

Result<void> update_reminder(AppState& s, int64_t id, NewReminder input) {
  TRY(s.session.require_area(kCustomers));
  return reminders::update(s.database(), id, input);
}

Result<void> set_reminder_status(AppState& s, int64_t id, std::string status) {
  TRY(s.session.require_area(kCustomers));
  // The status is a free string, passed on unchecked here.
  return reminders::set_status(s.database(), id, status);
}

Result<void> delete_reminder(AppState& s, int64_t id) {
  TRY(s.session.require_area(kCustomers));
  // Deleting needs the "delete" action after the customers area.
  TRY(s.session.require_action("delete"));
  return reminders::remove(s.database(), id);
}

// A bare number for the dashboard, like the other dashboard counts, readable before sign-in.
Result<int64_t> reminders_due_count(AppState& s) { return reminders::due_soon_count(s.database()); }

}  // namespace commands

// Each name list follows the function's parameters after AppState, in order. For example,
// appointment_conflicts lists "employeeId", "startAt", "endAt" and "excludeId".
std::vector<Command> scheduling_commands() {
  using namespace commands;
  return {
      command("list_appointments", &list_appointments, "from", "to"),
      command("get_appointment", &get_appointment, "id"),
      command("appointment_conflicts", &appointment_conflicts, "employeeId", "startAt", "endAt",
              "excludeId"),
      command("create_appointment", &create_appointment, "input"),
      command("update_appointment", &update_appointment, "id", "input"),
      command("set_appointment_status", &set_appointment_status, "id", "status"),
      command("delete_appointment", &delete_appointment, "id"),
      command("appointment_to_ticket", &appointment_to_ticket, "appointmentId", "createdBy"),
      command("list_open_reminders", &list_open_reminders),
      command("list_customer_reminders", &list_customer_reminders, "customerId"),
      command("create_reminder", &create_reminder, "input"),
      command("update_reminder", &update_reminder, "id", "input"),
      command("set_reminder_status", &set_reminder_status, "id", "status"),
      command("delete_reminder", &delete_reminder, "id"),
      command("reminders_due_count", &reminders_due_count),
  };
}

}  // namespace corvane
