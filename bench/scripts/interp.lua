local code = {[0] = 0, 1, 2, 1, 5, 3, 4, 6}
local arg = {[0] = 0, 3, 0, 7, 0, 0, 0, 0}
local stack = {}
local acc, pc, sp, steps, running = 0, 0, 0, 200000, true
while running do
  local op = code[pc]
  if op == 0 then stack[sp] = acc; sp = sp + 1; pc = pc + 1
  elseif op == 1 then stack[sp] = arg[pc]; sp = sp + 1; pc = pc + 1
  elseif op == 2 then sp = sp - 1; stack[sp - 1] = stack[sp - 1] + stack[sp]; pc = pc + 1
  elseif op == 3 then sp = sp - 1; acc = stack[sp] % 1000000007; pc = pc + 1
  elseif op == 4 then steps = steps - 1; if steps > 0 then pc = 0 else pc = 7 end
  elseif op == 5 then sp = sp - 1; stack[sp - 1] = stack[sp - 1] * stack[sp]; pc = pc + 1
  elseif op == 6 then running = false end
end
return acc
