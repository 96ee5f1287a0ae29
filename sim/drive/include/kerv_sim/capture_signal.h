#pragma once
// What the simulated drive records for a capture signal: 0 for signal 0, else
// a sine whose amplitude is the signal number and whose frequency is
// 5 + signal Hz, at t seconds from the start of the capture (sample k of a
// record lies at k times the sampling period).
namespace kerv_sim {

double CaptureSignalValue(int signal, double t);

}  // namespace kerv_sim
