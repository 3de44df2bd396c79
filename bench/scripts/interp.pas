program interp;
{ A small stack machine interpreting a counting program of eight
  instructions 200,000 times round its loop. }
var
  code, arg: array[0..15] of int;
  stack: array[0..63] of lint;
  pc, sp, steps: int;
  acc: lint;
  running: bool;
begin
  { 0: push acc; 1: push arg; 2: add; 3: store acc; 4: dec counter, jump if nonzero }
  code[0] := 0; arg[0] := 0;
  code[1] := 1; arg[1] := 3;
  code[2] := 2; arg[2] := 0;
  code[3] := 1; arg[3] := 7;
  code[4] := 5; arg[4] := 0;
  code[5] := 3; arg[5] := 0;
  code[6] := 4; arg[6] := 0;
  code[7] := 6; arg[7] := 0;
  acc := 0; pc := 0; sp := 0; steps := 200000; running := true;
  while running do begin
    case code[pc] of
      0: begin stack[sp] := acc; sp := sp + 1; pc := pc + 1 end;
      1: begin stack[sp] := arg[pc]; sp := sp + 1; pc := pc + 1 end;
      2: begin sp := sp - 1; stack[sp - 1] := stack[sp - 1] + stack[sp]; pc := pc + 1 end;
      3: begin sp := sp - 1; acc := stack[sp] mod 1000000007; pc := pc + 1 end;
      4: begin steps := steps - 1; if steps > 0 then pc := 0 else pc := 7 end;
      5: begin sp := sp - 1; stack[sp - 1] := stack[sp - 1] * stack[sp]; pc := pc + 1 end;
      6: running := false
    end
  end;
  writeln(acc)
end.
