# The series of a data.frame, a ts or a matrix as the C++ layer takes them:
# numeric columns by name, and the labels of the periods.

# The label of each period: dates as YYYY-MM-DD (with the time when one is
# not midnight), numbers as the shortest decimal that reads back as them
# (a year as its integer), anything else as its text.
.date_texts <- function(column) {
  if (inherits(column, "Date")) return(format(column, "%Y-%m-%d"))
  if (inherits(column, "POSIXt")) {
    stamps <- as.POSIXct(column)
    with_time <- any(format(stamps, "%H:%M:%S") != "00:00:00", na.rm = TRUE)
    return(format(stamps, if (with_time) "%Y-%m-%dT%H:%M:%S" else "%Y-%m-%d"))
  }
  if (is.numeric(column)) return(.qv_shortest_text(as.double(column)))
  as.character(column)
}

# The name the periods of a ts are labelled under, one no series has.
.time_name <- function(names) {
  name <- "time"
  while (name %in% names) name <- paste0(name, "_")
  name
}

# list(values, date_name, dates, frequency): the numeric columns of `data`
# but the date column, which labels the periods. A ts is labelled by its
# time, in decimal years, read at its frequency.
.series <- function(data, date) {
  frequency <- NULL
  if (is.ts(data)) {
    if (!is.matrix(data)) stop("data is a ts of several series (an mts)", call. = FALSE)
    frame <- as.data.frame(unclass(data))
    if (is.null(date)) {
      date <- .time_name(names(frame))
      frame[[date]] <- as.numeric(stats::time(data))
      if (stats::frequency(data) %in% c(1, 4, 12)) frequency <- as.integer(stats::frequency(data))
    }
    data <- frame
  } else if (is.matrix(data)) {
    if (is.null(colnames(data))) stop("data is a matrix with column names", call. = FALSE)
    data <- as.data.frame(data)
  } else if (!is.data.frame(data)) {
    stop("data is a data.frame, a ts or a matrix with column names", call. = FALSE)
  }
  numeric <- vapply(data, is.numeric, logical(1))
  values <- lapply(data[numeric & names(data) != (if (is.null(date)) "" else date)], as.double)
  if (is.null(date) || !date %in% names(data))
    return(list(values = values, date_name = "", dates = character(), frequency = frequency,
                date = date))
  list(values = values, date_name = date, dates = .date_texts(data[[date]]),
       frequency = frequency, date = date)
}
