#include "app/startup.h"
#include "runs/driver.h"

#include <filesystem>
#include <system_error>

#include "common/fatal_error.h"
#include "evolution/operators.h"
#include "input/names.h"
#include "model/evaluate.h"

namespace varno {

namespace {

// The summary line is written whole once the runs are done, so an invocation
// that stops early leaves no fragment behind and invocations running side by
// side do not interleave within a line; its buffer only ever holds that line.
constexpr std::size_t summary_capacity = std::size_t{1} << 16;

void print_parameter_block(OutputFile& console, const RunConfig& config, int NP) {
    console.write("\nVARNO Parameters:\n- Technique: ");
    if (!config.technique) throw FatalError(bad_technique_message);
    console.print("%s\n", technique_name(*config.technique));
    console.print("- NP: %d\n- F: %.1f\n- CR: %.1f\n- Penalty: %.2f\n- Seed: %d\n\n", NP, mutation_scale,
                  crossover_rate, static_cast<double>(overload_penalty), config.seed);
}

}  // namespace

OutputFile prepare_run(RunConfig& config, InputFiles& files, ProblemInput& input, OutputFile& console) {
    config.filename = derive_filename(config.instance_path);
    if (splits_a_line(config.filename))
        throw FatalError("[ERROR]: Bad file name: the instance file's name holds a line end.\n");
    if (config.has_shared_file) {
        config.fixedfilename = derive_fixedfilename(config.shared_path);
        if (splits_a_line(config.fixedfilename))
            throw FatalError("[ERROR]: Bad file name: the shared-route file's name holds a line end.\n");
        console.print("fixedfilename= %s\n", config.fixedfilename.c_str());
    }

    std::error_code ignored;
    std::filesystem::create_directory("./output", ignored);
    OutputFile summary = OutputFile::append(summary_path, summary_capacity);

    ProblemReading reading;
    reading.console = &console;
    reading.fleet = config.vehicles;
    reading.instance_read = [&](const Instance& instance) {
        print_parameter_block(console, config, 3 * instance.header.customers_num);
    };
    build_problem(files.instance.get(), files.shared.get(), input, reading);
    files.instance.reset();
    return summary;
}

}  // namespace varno
