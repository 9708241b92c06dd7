import varno

# The bundled sample and its shared routes, read as the program reads them.
problem = varno.Problem.read("data/A-n32-k5.vrp", "data/A-n32-k5_Gurobi.txt")

# Ten runs (seeds 1 to 10) of DE/rand/1/bin, each ending after its 100th
# generation at the latest; the same runs as
#   varno -c 1 -f data/A-n32-k5.vrp -F data/A-n32-k5_Gurobi.txt -I 20 -U 3 -G 100
result = varno.solve(problem, 1, iterations=20, stall_limit=3, max_generations=100)
print("costs:", [run.cost for run in result.runs])

best = result.best
print(f"best: {best.cost} (seed {best.seed}), transfer customers {best.transfer_customers}")
best.plot("A-n32-k5-best.svg")

print(result.to_dataframe().describe())
