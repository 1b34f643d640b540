// Which errors are the user's.
#include "embed/user_error.h"

#include <exception>

#include "api/errors.h"
#include "driver/exit_status.h"
#include "files/input_file.h"
#include "plot/chart_data.h"
#include "prepare/prepare_error.h"
#include "table/table_options.h"

namespace embed {

// Sorts the exception being handled by rethrowing it inside a try block: the listed types leave as
// a UserError with their own message, and others match no clause and pass on unchanged.
void rethrow_as_user_error(const char* program) {
  try {
    // With no exception being handled, this would call std::terminate.
    throw;
  } catch (const prepare::PrepareError& e) {
    throw UserError(program, e.what());
  } catch (const files::InputError& e) {
    throw UserError(program, e.what());
  } catch (const api::TestError& e) {
    throw UserError(program, e.what());
  } catch (const plot::ChartError& e) {
    throw UserError(program, e.what());
  } catch (const table::UsageError& e) {
    throw UserError(program, e.what());
  } catch (const driver::RunStopped& e) {
    throw UserError(program, e.reason);
  }
}

}  // namespace embed
